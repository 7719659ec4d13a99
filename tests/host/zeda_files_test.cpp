// The 2D engine manager's own operations: opening and closing illustrations through the embedded
// control, the home view and the folder of bare file names, the object id read from the
// engine's text, the rotation angle kept for the next open, and the viewer's own request to go
// home; and the ten functions of the 2D group over them. The calls that reach the viewer are
// compared in order.

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "quarnif.h"
#include "remoting/call.h"
#include "support/c_value.h"
#include "zeda_fixture.h"

namespace host_test {
namespace {

using Calls = std::vector<std::string>;
using ZdManager = lmplugin::ZdPluginManager;

// Added after the engine scenario. The two values for SetHome are its result and its out-value,
// which SetHome hands back as done.
const char* const kHomeScenario =
    "answer engine GoHome -> true\n"
    "answer engine SetHome__IS__IS__Ob -> true true\n"
    "answer engine Refresh -> true\n";

// Flattens the groups into one list, because NextCallsAre compares the calls one by one in order.
Calls Joined(std::initializer_list<Calls> parts) {
    Calls calls;
    for (const Calls& part : parts) {
        calls.insert(calls.end(), part.begin(), part.end());
    }
    return calls;
}

// What an operation sends first when the manager holds no engine. The engine is then kept for
// later operations until a close drops it, so whether kLookup is expected depends on the operation
// before.
const Calls kLookup = {"control GetWebInterface", "api GetZedaEngine"};
// An open closes the current illustration first. The second call goes to the engine, so a lookup
// must come before it if no engine is held.
const Calls kClose = {"control FileNew__IRlmkapp::AsyncEventIf null", "engine CloseFile"};

// What an open sends on the embedded control: the fragment, the angle, then the file.
Calls Open(const std::string& path, const std::string& fragment, const std::string& angle = "0") {
    // FileOpen takes seven texts, of which only the first, the path, is filled.
    return {"control SetZedaViewURLFragment__IS \"" + fragment + "\"",
            "control SetZedaViewRotAngle__Id " + angle,
            "control FileOpen__IS__IS__IS__IS__IS__IS__IS__IRlmkapp::AsyncEventIf \"" + path +
                "\" \"\" \"\" \"\" \"\" \"\" \"\" null"};
}

// The out-value is no part of the logged call, so only the two texts appear.
Calls SetHomeCall(const std::string& file, const std::string& viewport) {
    return {"engine SetHome__IS__IS__Ob \"" + file + "\" \"" + viewport + "\""};
}

bool OpenFile(ZdManager& zd, const char* file, const char* fragment) {
    return zd.Zeda3OpenFile(yu::Symbol(file), yu::Symbol(fragment));
}

// A named function, so that the tests can write Zd(GoHome) without a lambda.
bool GoHome(ZdManager& zd) {
    return zd.GoHome();
}

// The steps build on each other: home view, current file, folder, angle and held engine carry over
// from one to the next, so moving or removing a step changes the calls expected later.
TEST_F(ZedaRoadTest, OpensKeepTheFirstAsHomeAndTakeBareNamesFromTheLastFolder) {
    ASSERT_TRUE(StartLoaded(std::string(kEngineScenario) + kHomeScenario));

    EXPECT_FALSE(Zd([](ZdManager& zd) {
        return zd.OpenFile(yu::Symbol("a.svg"), yu::Symbol("#x"));
    })) << "OpenFile does nothing: the next calls are the open's";
    // No home has been set, so this first open also becomes the home view, with its fragment #top.
    EXPECT_TRUE(Zd([](ZdManager& zd) { return OpenFile(zd, "dir/a.svg", "#top"); }));
    EXPECT_TRUE(NextCallsAre(Joined({kLookup, kClose, Open("dir/a.svg", "#top")})));

    EXPECT_TRUE(Zd(GoHome)) << "the home file is the open one";
    EXPECT_TRUE(NextCallsAre(Joined({kLookup, {"engine GoHome"}})));

    // Setting the angle sends nothing. The value 12.5 first shows in the next open and stays in
    // each later one.
    EXPECT_TRUE(Zd([](ZdManager& zd) { return zd.Zeda3SetRotAngle(12.5); }));
    // The bare name takes the folder of dir/a.svg and becomes dir/b.svg. No lookup is expected,
    // because GoHome has just fetched the engine.
    EXPECT_TRUE(Zd([](ZdManager& zd) { return OpenFile(zd, "b.svg", ""); }));
    EXPECT_TRUE(NextCallsAre(Joined({kClose, Open("dir/b.svg", "", "12.5")})));

    // The home view brings back its file and its fragment #top, but not the angle of 0 it was
    // first opened with: the present 12.5 is sent.
    EXPECT_TRUE(Zd(GoHome)) << "another file is open: the home file is opened again";
    EXPECT_TRUE(NextCallsAre(Joined({kLookup, kClose, Open("dir/a.svg", "#top", "12.5")})));

    // An empty name with a fragment means the current file, here dir/a.svg, shown at another
    // place.
    EXPECT_TRUE(Zd([](ZdManager& zd) { return OpenFile(zd, "", "#detail"); }));
    EXPECT_TRUE(NextCallsAre(Joined({kLookup, kClose, Open("dir/a.svg", "#detail", "12.5")})));
    EXPECT_TRUE(Zd(GoHome)) << "the current file is still the home file";
    EXPECT_TRUE(NextCallsAre(Joined({kLookup, {"engine GoHome"}})));

    // With both texts empty the current file is not used: the last folder alone goes out as the
    // path.
    EXPECT_TRUE(Zd([](ZdManager& zd) { return OpenFile(zd, "", ""); }));
    EXPECT_TRUE(NextCallsAre(Joined({kClose, Open("dir/", "", "12.5")})));

    // The file name x also occurs at the front of x/x. Cutting at the last occurrence leaves the
    // folder x/, so y.svg becomes x/y.svg; cutting at the first would leave no folder.
    EXPECT_TRUE(Zd([](ZdManager& zd) { return OpenFile(zd, "x/x", ""); }));
    EXPECT_TRUE(Zd([](ZdManager& zd) { return OpenFile(zd, "y.svg", ""); }));
    EXPECT_TRUE(NextCallsAre(Joined(
        {kLookup, kClose, Open("x/x", "", "12.5"), kLookup, kClose, Open("x/y.svg", "", "12.5")})))
        << "the last occurrence of the file name ends the folder";

    Zd([](ZdManager& zd) { zd.CloseFile(); });
    EXPECT_TRUE(Zd([](ZdManager& zd) { return zd.Refresh(); }));
    EXPECT_TRUE(NextCallsAre(Joined({kLookup, kClose, kLookup, {"engine Refresh"}})))
        << "after a close the next operation looks the engine up again";
}

TEST_F(ZedaRoadTest, TheHomeViewComesFromItsUrlOrFile) {
    ASSERT_TRUE(StartLoaded(std::string(kEngineScenario) + kHomeScenario));

    // The engine is sent the text whole, with an empty viewport. The manager splits it at the #
    // for its own use, and GoHome then opens f.svg with the rest as the fragment.
    EXPECT_TRUE(Zd([](ZdManager& zd) {
        return zd.Zeda3SetHome(yu::Symbol("f.svg#name(front,view_context)"));
    }));
    EXPECT_TRUE(Zd(GoHome));
    EXPECT_TRUE(NextCallsAre(Joined({kLookup, SetHomeCall("f.svg#name(front,view_context)", ""),
                                     kClose, Open("f.svg", "#name(front,view_context)")})));

    // Without a fragment the home view gets the one for the $EXTENT viewport, which shows only
    // when GoHome opens it.
    EXPECT_TRUE(Zd([](ZdManager& zd) { return zd.Zeda3SetHome(yu::Symbol("g.svg")); }));
    EXPECT_TRUE(Zd(GoHome));
    EXPECT_TRUE(NextCallsAre(Joined({kLookup, SetHomeCall("g.svg", ""), kClose,
                                     Open("g.svg", "#name(zedavp_$EXTENT,view_context)")})));

    // SetHome puts the viewport after zedavp_ as it is: front gives zedavp_front. An empty one
    // gives just zedavp_, with no change to $EXTENT as in Zeda3SetHome.
    const std::pair<const char*, const char*> homes[] = {{"h.svg", "front"}, {"k.svg", ""}};
    for (const auto& [file, viewport] : homes) {
        bool done = false;
        // The init-captures copy the two names because C++17 does not let a lambda capture
        // structured bindings directly.
        EXPECT_TRUE(Zd([file = file, viewport = viewport, &done](ZdManager& zd) {
            return zd.SetHome(yu::Symbol(file), yu::Symbol(viewport), done);
        }));
        EXPECT_TRUE(done);
        EXPECT_TRUE(Zd(GoHome));
        EXPECT_TRUE(NextCallsAre(
            Joined({kLookup, SetHomeCall(file, viewport), kClose,
                    Open(file, "#name(zedavp_" + std::string(viewport) + ",view_context)")})));
    }

    // The home name is stored as given, while an open adds the folder before the path becomes the
    // current file. The two therefore differ, and GoHome opens the file again, adding the folder
    // to the bare home name only then.
    EXPECT_TRUE(Zd([](ZdManager& zd) { return OpenFile(zd, "dir/a.svg", ""); }));
    EXPECT_TRUE(Zd([](ZdManager& zd) { return zd.Zeda3SetHome(yu::Symbol("b.svg")); }));
    EXPECT_TRUE(Zd([](ZdManager& zd) { return OpenFile(zd, "b.svg", ""); }));
    EXPECT_TRUE(Zd(GoHome)) << "the current file dir/b.svg is not the home file b.svg";
    EXPECT_TRUE(
        NextCallsAre(Joined({kLookup, kClose, Open("dir/a.svg", ""), kLookup,
                             SetHomeCall("b.svg", ""), kClose, Open("dir/b.svg", ""), kLookup,
                             kClose, Open("dir/b.svg", "#name(zedavp_$EXTENT,view_context)")})));
}

TEST_F(ZedaRoadTest, TheViewersRequestToGoHomeReachesTheEngine) {
    // The added handler lets the viewer call GoHome on the plug-in when Refresh reaches the
    // engine, so the second engine call comes from the viewer's request and not from the test. It
    // needs no lookup of its own, since Refresh has fetched the engine.
    ASSERT_TRUE(StartLoaded(std::string(kEngineScenario) + kHomeScenario +
                            "on engine Refresh\n    wait 0\n    call plugin GoHome\nend\n"));

    EXPECT_TRUE(Zd([](ZdManager& zd) { return zd.Refresh(); }));

    EXPECT_TRUE(NextCallsAre(Joined({kLookup, {"engine Refresh", "engine GoHome"}})));
}

// The manager catches nothing: what the operation stored before its call failed stays.
TEST_F(ZedaRoadTest, AReplyThatCannotBeReadFailsTheOperationAfterItStoredTheHomeView) {
    ASSERT_TRUE(StartLoaded(std::string(kEngineScenario) +
                            "on engine SetHome__IS__IS__Ob\n    empty reply\nend\n"));
    bool done = false;

    // Written out in place of EXPECT_THROW because the message is checked too. ADD_FAILURE covers
    // the case where nothing is thrown.
    try {
        Zd([&done](ZdManager& zd) {
            return zd.SetHome(yu::Symbol("f.svg"), yu::Symbol("front"), done);
        });
        ADD_FAILURE() << "the operation returned";
    } catch (const remoting::ReplyError& error) {
        EXPECT_STREQ(error.what(), "ProtocolError extracting return value");
    }
    EXPECT_TRUE(m_host.Run([this] { return static_cast<bool>(m_control->GetLmPluginManager()); }))
        << "the 2D manager shuts nothing down";

    // Only one lookup is expected for both operations: the failed call did not make the manager
    // drop its engine.
    EXPECT_TRUE(Zd(GoHome));
    EXPECT_TRUE(NextCallsAre(Joined({kLookup, SetHomeCall("f.svg", "front"), kClose,
                                     Open("f.svg", "#name(zedavp_front,view_context)")})));
}

TEST_F(ZedaRoadTest, ALookupThatFailsIsTriedAgainByTheNextOperation) {
    ASSERT_TRUE(
        StartLoaded(std::string(kEngineScenario) + "on api GetZedaEngine\n    empty reply\nend\n"));

    // A failed lookup leaves nothing behind, not even the web interface from its first half, so
    // each attempt sends both calls again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(Zd([](ZdManager& zd) { return zd.Refresh(); }), remoting::ReplyError);
    }

    EXPECT_TRUE(NextCallsAre(Joined({kLookup, kLookup})));
}

TEST_F(ZedaRoadTest, TheRotationAngleNeedsNoViewerWhileEverythingElseFails) {
    StartWithoutViewer();

    // The angle is kept in the manager itself, so it can be set and read back with no viewer
    // running.
    EXPECT_TRUE(Zd([](ZdManager& zd) { return zd.Zeda3SetRotAngle(30.0); }));
    double angle = -1.0;
    EXPECT_TRUE(Zd([&angle](ZdManager& zd) { return zd.Zeda3GetRotAngle(angle); }));
    EXPECT_EQ(angle, 30.0);

    // Start values that a failing operation would not write by chance: false, 0 or an empty text
    // would each show. They must come through unchanged.
    bool done = true;
    long id = -1;
    yu::Symbol name("unset");
    EXPECT_FALSE(Zd([](ZdManager& zd) { return OpenFile(zd, "dir/a.svg", "#top"); }));
    EXPECT_FALSE(Zd(GoHome));
    EXPECT_FALSE(Zd(
        [&done](ZdManager& zd) { return zd.SetHome(yu::Symbol("f.svg"), yu::Symbol("v"), done); }));
    EXPECT_FALSE(Zd([](ZdManager& zd) { return zd.Zeda3SetHome(yu::Symbol("f.svg")); }));
    EXPECT_FALSE(Zd([&id](ZdManager& zd) { return zd.GetObjectID(1, id); }));
    EXPECT_FALSE(Zd([&name](ZdManager& zd) { return zd.GetObjectName(1, name); }));
    Zd([](ZdManager& zd) { zd.CloseFile(); });
    EXPECT_TRUE(done);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(name, "unset");
}

struct ObjectIdCase {
    // Becomes part of the test's name, so it must be unique among the rows and hold only letters
    // and digits.
    const char* name;
    const char* text;  // the engine's id text
    bool result;       // the engine's result
    // A value of -1 means that the caller's variable was left as it was, since the test starts it
    // there.
    long id;           // what the host reads
};

class ZedaObjectIdTest : public ZedaRoadTest, public ::testing::WithParamInterface<ObjectIdCase> {};

TEST_P(ZedaObjectIdTest, TheIdIsTheNumberAtTheStartOfTheEnginesText) {
    const ObjectIdCase& idCase = GetParam();
    const std::string result = idCase.result ? "true" : "false";
    ASSERT_TRUE(StartLoaded(std::string(kEngineScenario) +
                            "answer engine GetObjectIDByIndex__Il__Ib__OS -> \"" + idCase.text +
                            "\" " + result +
                            "\nanswer engine GetObjectNameByIndex__Il__Ib__OS -> "
                            "\"wheel\" " +
                            result + "\n"));
    long id = -1;
    yu::Symbol name("unset");

    EXPECT_EQ(Zd([&id](ZdManager& zd) { return zd.GetObjectID(4, id); }), idCase.result);
    EXPECT_EQ(Zd([&name](ZdManager& zd) { return zd.GetObjectName(5, name); }), idCase.result);

    // The id is written only when the engine reports success, unlike the name checked next.
    EXPECT_EQ(id, idCase.id);
    EXPECT_EQ(name, "wheel") << "a text is the caller's own, filled whatever the result";
    // The index goes out as given, followed by a flag the caller never passed. One lookup serves
    // both calls.
    EXPECT_TRUE(NextCallsAre(Joined({kLookup,
                                     {"engine GetObjectIDByIndex__Il__Ib__OS 4 true",
                                      "engine GetObjectNameByIndex__Il__Ib__OS 5 true"}})));
}

// Reading skips leading blanks and stops at the first character that is no digit, so " 42abc"
// gives 42 and "abc" gives 0. 2147483648 is one more than a signed 32-bit number can hold and also
// gives 0. In the last row the text is a good number, but the engine's false keeps it from the
// caller.
INSTANTIATE_TEST_SUITE_P(
    EngineTexts, ZedaObjectIdTest,
    ::testing::Values(ObjectIdCase{"Number", "17", true, 17},
                      ObjectIdCase{"BlankThenDigitsThenLetters", " 42abc", true, 42},
                      ObjectIdCase{"Negative", "-8", true, -8},
                      ObjectIdCase{"Letters", "abc", true, 0}, ObjectIdCase{"Empty", "", true, 0},
                      ObjectIdCase{"BeyondThirtyTwoBits", "2147483648", true, 0},
                      ObjectIdCase{"EngineSaysFalse", "17", false, -1}),
    [](const auto& instance) { return instance.param.name; });

const char* const kObjectAnswers =
    "answer engine GetObjectIDByIndex__Il__Ib__OS -> \"17\" true\n"
    "answer engine GetObjectNameByIndex__Il__Ib__OS -> \"wheel\" true\n";

struct OwnFunction {
    const char* function;
    std::function<std::string(ctrlHandle)> call;
    std::string result;  // its result, then its out-value
    Calls calls;
};

// The ten functions of the 2D group over these operations, called through the library in one
// sequence with values of their own: what each sends and what the host reads back.
TEST_F(ZedaRoadTest, EachFunctionOverTheseOperationsReachesItsOperation) {
    ASSERT_TRUE(StartLoaded(std::string(kEngineScenario) + kHomeScenario + kObjectAnswers));
    const OwnFunction functions[] = {
        {"ctrlZDOpenFile does nothing",
         [](ctrlHandle h) { return support::CValue(ctrlZDOpenFile(h, "open.svg", "#open")); },
         "false",
         {}},
        {"ctrlZDZeda3SetRotAngle keeps the angle for the next open",
         [](ctrlHandle h) { return support::CValue(ctrlZDZeda3SetRotAngle(h, 12.5)); },
         "true",
         {}},
        {"ctrlZDZeda3GetRotAngle",
         [](ctrlHandle h) {
             double angle = -1;
             const ctrlBool result = ctrlZDZeda3GetRotAngle(h, &angle);
             return support::ReportLine(support::CValue(result).c_str(), angle);
         },
         "true 12.5",
         {}},
        {"ctrlZDZeda3OpenFile",
         [](ctrlHandle h) { return support::CValue(ctrlZDZeda3OpenFile(h, "dir/a.svg", "#top")); },
         "true", Joined({kLookup, kClose, Open("dir/a.svg", "#top", "12.5")})},
        {"ctrlZDGoHome in the home file",
         [](ctrlHandle h) { return support::CValue(ctrlZDGoHome(h)); }, "true",
         Joined({kLookup, {"engine GoHome"}})},
        {"ctrlZDSetHome",
         [](ctrlHandle h) {
             ctrlBool done = 0;
             const ctrlBool result = ctrlZDSetHome(h, "b.svg", "front", &done);
             return support::CValue(result) + " " + support::CValue(done);
         },
         "true true",
         {"engine SetHome__IS__IS__Ob \"b.svg\" \"front\""}},
        {"ctrlZDGoHome opens the home file set",
         [](ctrlHandle h) { return support::CValue(ctrlZDGoHome(h)); }, "true",
         Joined({kClose, Open("dir/b.svg", "#name(zedavp_front,view_context)", "12.5")})},
        {"ctrlZDZeda3SetHome",
         [](ctrlHandle h) { return support::CValue(ctrlZDZeda3SetHome(h, "c.svg#detail")); },
         "true", Joined({kLookup, {"engine SetHome__IS__IS__Ob \"c.svg#detail\" \"\""}})},
        {"ctrlZDGetObjectID",
         [](ctrlHandle h) {
             long id = -1;
             const ctrlBool result = ctrlZDGetObjectID(h, 4, &id);
             return support::ReportLine(support::CValue(result).c_str(), id);
         },
         "true 17",
         {"engine GetObjectIDByIndex__Il__Ib__OS 4 true"}},
        {"ctrlZDGetObjectName",
         [](ctrlHandle h) {
             char* name = nullptr;
             const ctrlBool result = ctrlZDGetObjectName(h, 5, &name);
             const std::string shown = support::ReportLine(support::CValue(result).c_str(),
                                                           yu::Symbol(name ? name : "unset"));
             ctrlFreeString(name);
             return shown;
         },
         "true \"wheel\"",
         {"engine GetObjectNameByIndex__Il__Ib__OS 5 true"}},
        {"ctrlZDCloseFile",
         [](ctrlHandle h) {
             ctrlZDCloseFile(h);
             return std::string("-");
         },
         "-", kClose},
    };

    for (const OwnFunction& own : functions) {
        SCOPED_TRACE(own.function);
        EXPECT_EQ(m_host.Run([this, &own] { return own.call(m_control); }), own.result);
        EXPECT_TRUE(NextCallsAre(own.calls));
    }
}

}  // namespace
}  // namespace host_test
