// A control from ctrlStarted to the host's load-complete callback and back down, through the
// real launch of the stand-in viewer.

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "road_fixture.h"
#include "support/launch_environment.h"
#include "support/test_installation.h"
#include "win32/windows_api.h"
#include "yom/directory.h"
#include "yom/exchange.h"
#include "yp/environment.h"
#include "yp/trace_capture.h"
#include "yu/file_system.h"

namespace host_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The tests pass this value to StartControl and name it again to LoadCompleted, so a host callback
// can be tied to the control it belongs to.
void* const kCookie = reinterpret_cast<void*>(0x5151);

// The local file that a file URL names, as the platform's URL conversion gives it.
std::string FileUrl(const std::string& path) {
    std::string url = "file:///";
    for (const char c : path) {
        url += c == '\\' ? '/' : c;
    }
    if (url.compare(0, 9, "file:////") == 0) {
        url.erase(8, 1);
    }
    return url;
}

// Order and number of the values are kept, so an index into the result is also the position on the
// viewer's command line.
std::vector<std::string> Unquoted(const std::vector<std::string>& values) {
    std::vector<std::string> texts;
    for (const auto& value : values) {
        texts.push_back(support::Unquote(value));
    }
    return texts;
}

TEST_F(RoadTest, AControlGoesFromItsWindowToLoadCompleteAndStopsTheViewer) {
    support::LaunchEnvironment viewer;
    support::TemporaryFile model("model", ".lmt", "model");
    lmlib::QuarnManager* control = StartControl(kCookie, {{"sourceurl", FileUrl(model.Path())},
                                                          {"username", "Ann Lee"},
                                                          {"useremail", "ann@example.org"},
                                                          {"locale", "de"},
                                                          {"backgroundcolor", "ff0000:0000ff"},
                                                          {"viewingmode", "orthographic"},
                                                          {"hosttype", "web"},
                                                          {"edition", "pro"}});
    ASSERT_NE(control, nullptr);
    const HWND window = HandOver(control);
    ASSERT_TRUE(LoadCompleted(kCookie)) << LogText(viewer.Log());

    const auto start = viewer.Log().WaitForLine(
        [](const support::LogLine& line) { return line.kind == "start"; }, kPatience);
    ASSERT_TRUE(start);
    const std::vector<std::string> arguments = Unquoted(start->fields);
    ASSERT_EQ(arguments.size(), 11u);
    EXPECT_EQ(arguments[0], "-id");
    EXPECT_TRUE(std::regex_match(arguments[1], std::regex("[0-9A-F]{8}_[0-9]+"))) << arguments[1];
    EXPECT_THAT(std::vector<std::string>(arguments.begin() + 2, arguments.begin() + 9),
                ElementsAre("-embed", "-fileshost", "web", "-mode", "pro", "-temp", arguments[8]));
    EXPECT_NE(arguments[8].find("Orvek"), std::string::npos);
    EXPECT_EQ(arguments[9], "-port");
    EXPECT_EQ(arguments[10], yom::Directory::Instance().GetPort().str());

    ASSERT_TRUE(viewer.Log().WaitForCall("GetRendererProgress", kPatience));
    EXPECT_THAT(CalledSelectors(viewer.Log()),
                ElementsAreArray({
                    "kernel GetRemoteInterface",
                    "loader RegisterProtocolHandler__IS__IRlmloader::ProtocolHandlerIf",
                    "kernel GetEmbeddedControl",
                    "control RegisterPluginIf__IRlmplugin::PluginHandlerIf",
                    "control GetWorld",
                    "world SetAutoLoadOptions__IS",
                    "world SetLocale__IS",
                    "world CreateParentWindow__Im__IS__Ib",
                    "world SetUsersName__IS",
                    "world SetUsersEmail__IS",
                    "world SetUsersId__IS",
                    "world SetUsersTelephone__IS",
                    "world SetSaveURL__IS",
                    "world SetNonce__IS",
                    "world SetAppRulesUrl__IS",
                    "world SetContainerOid__IS",
                    "control Initialise__IRlmkapp::AsyncEventIf",
                    "control SetBackgroundColor__Il__Il",
                    "control SetViewingMode__Il",
                    "control FileOpen__IS__IS__IS__IS__IS__IS__IS__IRlmkapp::AsyncEventIf",
                    "control GetEmbedWindow",
                    "world GetActiveView",
                    "view GetRendererProgress__IRlmkapp::AsyncEventIf",
                }));
    const auto calls = viewer.Log().Calls();
    const auto call = [&calls](const std::string& selector) {
        for (const auto& record : calls) {
            if (support::SelectorMatches(record.selector, selector)) {
                return record.arguments;
            }
        }
        return std::vector<std::string>();
    };
    EXPECT_THAT(call("RegisterProtocolHandler"), ElementsAre("\"http:https\"", testing::_));
    EXPECT_THAT(
        call("CreateParentWindow__Im__IS__Ib"),
        ElementsAre(std::to_string(reinterpret_cast<std::intptr_t>(window)), "\"main\"", "true"));
    EXPECT_THAT(call("SetUsersName"), ElementsAre("\"Ann Lee\""));
    EXPECT_THAT(call("SetLocale"), ElementsAre("\"de\""));
    EXPECT_THAT(call("SetBackgroundColor"), ElementsAre("16711680", "255"));
    EXPECT_THAT(call("SetViewingMode"), ElementsAre("1"));
    const auto open = call("FileOpen");
    ASSERT_EQ(open.size(), 8u);
    EXPECT_EQ(support::Unquote(open[0]), model.Path())
        << "the file URL reaches the viewer as a path";

    EXPECT_TRUE(Stop(control));
    EXPECT_TRUE(viewer.Log().WaitForCall("Shutdown__Il", kPatience));
    EXPECT_TRUE(ViewerEnded(viewer.Log()));
    EXPECT_FALSE(yom::Exchange::ExchangeIsActive()) << "the last stop shuts the exchange down";
    EXPECT_TRUE(Disappears(arguments[8])) << "the viewer's temporary folder goes after it";
}

// Both rounds run in one launch environment, so the second start has to work with whatever the
// first stop left behind in this process.
TEST_F(RoadTest, TheLastStopShutsTheExchangeDownAndANewStartSetsItUpAgain) {
    support::LaunchEnvironment viewer;
    for (int round = 1; round <= 2; ++round) {
        // Each round has its own cookie, 0x701 and then 0x702, so the load completion of the first
        // round cannot be taken for that of the second.
        void* cookie = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x700 + round));
        lmlib::QuarnManager* control = StartControl(cookie);
        ASSERT_NE(control, nullptr) << "round " << round;
        EXPECT_TRUE(yom::Exchange::ExchangeIsActive());
        HandOver(control);
        ASSERT_TRUE(LoadCompleted(cookie)) << "round " << round;
        EXPECT_TRUE(Stop(control));
        EXPECT_FALSE(yom::Exchange::ExchangeIsActive());
        // The log covers both rounds, so round is passed as the number of calls to wait for; the
        // second pass is not satisfied by the first Shutdown.
        EXPECT_TRUE(viewer.Log().WaitForCall("Shutdown__Il", kPatience, round));
    }
    EXPECT_TRUE(ViewerEnded(viewer.Log()));
}

TEST_F(RoadTest, AStaleOrForeignHandleIsRefusedAndLeavesTheLiveControlAlone) {
    support::LaunchEnvironment viewer;
    lmlib::QuarnManager* control = StartControl(kCookie);
    ASSERT_NE(control, nullptr);
    HandOver(control);
    ASSERT_TRUE(LoadCompleted(kCookie)) << LogText(viewer.Log());

    // The address of a local variable is readable memory but no control, so the refusal has to
    // come from knowing the live controls and not from a failed access.
    int notAControl = 0;
    EXPECT_FALSE(Stop(reinterpret_cast<lmlib::QuarnManager*>(&notAControl)));
    EXPECT_FALSE(Stop(nullptr));
    EXPECT_TRUE(yom::Exchange::ExchangeIsActive()) << "a refused stop changes nothing";
    EXPECT_TRUE(Stop(control));
    // Only the old pointer value is passed here; the test itself does not use the control after
    // its stop.
    EXPECT_FALSE(Stop(control)) << "a handle already stopped";
    EXPECT_TRUE(ViewerEnded(viewer.Log()));
}

// The scenario keeps the handlers it is given and uses them twice: while the control is live, and
// again from inside Shutdown, when the host must no longer hear anything. The texts "before" and
// "after" and the values 40 and 50 tell the two phases apart in the host's callbacks.
TEST_F(RoadTest, ReportsReachTheHostUntilTheStopAndNothingAfterIt) {
    support::LaunchEnvironment viewer(R"(include default
on control RegisterPluginIf
    keep plugin $0
    call plugin OnGuiAttached
    call plugin SelectInstance "before"
end
on control Initialise
    keep initialisation $0
    wait 0
    call $0 OnComplete 0
end
answer view GetRendererProgress -> true
on view GetRendererProgress
    keep progress $0
    call $0 OnProgress 40
end
on control Shutdown
    call plugin SelectInstance "after"
    call plugin SetStatusText "after"
    call initialisation OnComplete 0
    call progress OnProgress 50
    call progress OnComplete 0
    exit 0
end
)");
    lmlib::QuarnManager* control = StartControl(kCookie);
    HandOver(control);
    ASSERT_TRUE(LoadCompleted(kCookie)) << LogText(viewer.Log());
    // The early reports must arrive first. They prove that the path to the host works, without
    // which the zero counts below would mean nothing.
    EXPECT_TRUE(
        HostCallbacks::WaitFor("SelectInstance " + CookieText(kCookie) + " \"before\"", kPatience));
    EXPECT_TRUE(
        HostCallbacks::WaitFor("LoadProgressChanged " + CookieText(kCookie) + " 40", kPatience));
    EXPECT_TRUE(Stop(control));
    // The viewer exits only after its late calls, so once it has ended, a report that got through
    // would have had its chance to be counted.
    ASSERT_TRUE(ViewerEnded(viewer.Log())) << LogText(viewer.Log());
    EXPECT_EQ(HostCallbacks::Count("SelectInstance " + CookieText(kCookie) + " \"after\""), 0);
    EXPECT_EQ(HostCallbacks::Count("SetStatusText " + CookieText(kCookie) + " \"after\""), 0);
    EXPECT_EQ(HostCallbacks::Count("LoadProgressChanged " + CookieText(kCookie) + " 50"), 0);
    // No OnProgress in the scenario carries 100; this covers the late OnComplete on the kept
    // progress handler.
    EXPECT_EQ(HostCallbacks::Count("LoadProgressChanged " + CookieText(kCookie) + " 100"), 0);
}

// A source that names an environment variable is replaced by the variable's value; the file it
// names belongs to the host and stays when the control ends.
TEST_F(RoadTest, AnEnvironmentReferenceIsOpenedAndItsFileKept) {
    support::LaunchEnvironment viewer;
    support::TemporaryFile model("shared", ".lmt", "model");
    const char* const variable = "QUARN_TEST_SHARED_MODEL";
    // Set before the control starts, so the value is there whenever the reference is resolved.
    yp::Environment::Set(variable, model.Path());
    // The source becomes the variable's name between the marks $! and !$.
    lmlib::QuarnManager* control =
        StartControl(kCookie, {{"src", std::string("$!") + variable + "!$"}});
    HandOver(control);
    ASSERT_TRUE(LoadCompleted(kCookie)) << LogText(viewer.Log());
    const auto open = viewer.Log().WaitForCall("FileOpen", kPatience);
    ASSERT_TRUE(open);
    EXPECT_EQ(support::Unquote(open->arguments.front()), model.Path());
    EXPECT_TRUE(Stop(control));
    EXPECT_TRUE(ViewerEnded(viewer.Log()));
    // Unlink succeeds only if the file is there, so this one call both checks that it was kept and
    // removes it.
    EXPECT_TRUE(yu::FileSystem::Unlink(model.Path(), false)) << "the host's file is still there";
    yp::Environment::Unset(variable);
}

// The source texts may carry the connection id: they are not traced.
TEST_F(RoadTest, TheSourceTextsAreNotTraced) {
    support::LaunchEnvironment viewer;
    // The capture starts before the control does, so that lines traced while the parameters are
    // stored are also seen.
    yp::ScopedTraceCapture trace("*:all");
    const std::string secret = "LMQConnectionID=secret-4711";
    lmlib::QuarnManager* control = StartControl(kCookie, {{"src", "model.lmt?" + secret}});
    HandOver(control);
    ASSERT_TRUE(LoadCompleted(kCookie)) << LogText(viewer.Log());
    EXPECT_TRUE(Stop(control));
    // Read after the stop, so the lines of the teardown are searched too. Only the value is looked
    // for; a line that holds just the parameter's name passes.
    for (const auto& line : trace->Lines()) {
        EXPECT_EQ(line.text.find("secret-4711"), std::string::npos) << line.text;
    }
    EXPECT_TRUE(ViewerEnded(viewer.Log()));
}

}  // namespace
}  // namespace host_test
