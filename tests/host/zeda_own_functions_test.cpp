// The ten functions of the 2D group whose operations have logic of their own, called through
// the library in one sequence with values of their own: what each sends on the embedded control
// and the engine, and what the host reads back. The 147 others are the forward table's.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quarnif.h"
#include "support/report_line.h"
#include "zeda_fixture.h"

namespace host_test {
namespace {

using Calls = std::vector<std::string>;

const char* const kAnswers =
    "answer engine GoHome -> true\n"
    "answer engine SetHome__IS__IS__Ob -> true true\n"
    "answer engine GetObjectIDByIndex__Il__Ib__OS -> \"17\" true\n"
    "answer engine GetObjectNameByIndex__Il__Ib__OS -> \"wheel\" true\n";

Calls Joined(std::initializer_list<Calls> parts) {
    Calls calls;
    for (const Calls& part : parts) {
        calls.insert(calls.end(), part.begin(), part.end());
    }
    return calls;
}

const Calls kLookup = {"control GetWebInterface", "api GetZedaEngine"};
const Calls kClose = {"control FileNew__IRlmkapp::AsyncEventIf null", "engine CloseFile"};

Calls Open(const std::string& path, const std::string& fragment) {
    return {"control SetZedaViewURLFragment__IS \"" + fragment + "\"",
            "control SetZedaViewRotAngle__Id 12.5",
            "control FileOpen__IS__IS__IS__IS__IS__IS__IS__IRlmkapp::AsyncEventIf \"" + path +
                "\" \"\" \"\" \"\" \"\" \"\" \"\" null"};
}

std::string Shown(ctrlBool result) {
    return result != 0 ? "true" : "false";
}

struct OwnFunction {
    const char* function;
    std::function<std::string(ctrlHandle)> call;
    std::string result;  // its result, then its out-value
    Calls calls;
};

TEST_F(ZedaRoadTest, EachFunctionWithLogicOfItsOwnReachesItsOperation) {
    ASSERT_TRUE(StartLoaded(std::string(kEngineScenario) + kAnswers));
    const OwnFunction functions[] = {
        {"ctrlZDOpenFile does nothing",
         [](ctrlHandle h) { return Shown(ctrlZDOpenFile(h, "open.svg", "#open")); },
         "false",
         {}},
        {"ctrlZDZeda3SetRotAngle keeps the angle for the next open",
         [](ctrlHandle h) { return Shown(ctrlZDZeda3SetRotAngle(h, 12.5)); },
         "true",
         {}},
        {"ctrlZDZeda3GetRotAngle",
         [](ctrlHandle h) {
             double angle = -1;
             const ctrlBool result = ctrlZDZeda3GetRotAngle(h, &angle);
             return support::ReportLine(Shown(result).c_str(), angle);
         },
         "true 12.5",
         {}},
        {"ctrlZDZeda3OpenFile",
         [](ctrlHandle h) { return Shown(ctrlZDZeda3OpenFile(h, "dir/a.svg", "#top")); }, "true",
         Joined({kLookup, kClose, Open("dir/a.svg", "#top")})},
        {"ctrlZDGoHome in the home file", [](ctrlHandle h) { return Shown(ctrlZDGoHome(h)); },
         "true", Joined({kLookup, {"engine GoHome"}})},
        {"ctrlZDSetHome",
         [](ctrlHandle h) {
             ctrlBool done = 0;
             const ctrlBool result = ctrlZDSetHome(h, "b.svg", "front", &done);
             return Shown(result) + " " + Shown(done);
         },
         "true true",
         {"engine SetHome__IS__IS__Ob \"b.svg\" \"front\""}},
        {"ctrlZDGoHome opens the home file set",
         [](ctrlHandle h) { return Shown(ctrlZDGoHome(h)); }, "true",
         Joined({kClose, Open("dir/b.svg", "#name(zedavp_front,view_context)")})},
        {"ctrlZDZeda3SetHome",
         [](ctrlHandle h) { return Shown(ctrlZDZeda3SetHome(h, "c.svg#detail")); }, "true",
         Joined({kLookup, {"engine SetHome__IS__IS__Ob \"c.svg#detail\" \"\""}})},
        {"ctrlZDGetObjectID",
         [](ctrlHandle h) {
             long id = -1;
             const ctrlBool result = ctrlZDGetObjectID(h, 4, &id);
             return support::ReportLine(Shown(result).c_str(), id);
         },
         "true 17",
         {"engine GetObjectIDByIndex__Il__Ib__OS 4 true"}},
        {"ctrlZDGetObjectName",
         [](ctrlHandle h) {
             char* name = nullptr;
             const ctrlBool result = ctrlZDGetObjectName(h, 5, &name);
             const std::string shown =
                 support::ReportLine(Shown(result).c_str(), yu::Symbol(name ? name : "unset"));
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
