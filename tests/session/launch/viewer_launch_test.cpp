// The launch utility starts the stand-in viewer from the test installation as a real process.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "session/launch/lm_plugin_util.h"
#include "support/host_exchange.h"
#include "support/launch_environment.h"
#include "support/scoped_variable.h"
#include "yom/directory.h"
#include "yp/environment.h"
#include "yp/lm_info.h"
#include "yp/trace_capture.h"
#include "yu/file_system.h"

namespace fs = std::filesystem;

namespace {

// Starts real viewer processes through LmPluginUtil::StartViewer and judges each launch by the log
// the viewer writes and by the error lines the utility traces. The fixture builds the launch
// environment first and then a host exchange, whose port goes to the viewer. A launch that works
// shows up as a start line with the received arguments, then a publish line once the viewer has
// connected, then a last line when it ends. The helpers wait on that log up to the timeout, so no
// test needs a fixed sleep.
constexpr auto kViewerTimeout = std::chrono::seconds(60);
constexpr char kNoInstallation[] = "Couldn't find quarn home in the environment or the registry.";

// The lines one tracer wrote with type 3.
std::vector<std::string> Failures(const yp::TraceCapture& capture) {
    std::vector<std::string> texts;
    for (const yp::TraceLine& line : capture.Lines()) {
        // Order is kept and nothing is merged, because the tests compare the whole list, repeated
        // lines included.
        if (line.module == "lmplugin" && line.component == "LmPluginUtil" &&
            line.type == yp::TraceType::Error) {
            texts.push_back(line.text);
        }
    }
    return texts;
}

// The last line a viewer writes: the connection closed, an exit step, or no connection made.
bool IsLastLine(const support::LogLine& line) {
    // Other error lines do not count as an end, so a viewer that logs one and carries on is still
    // waited for.
    return line.kind == "end" || line.kind == "exit" ||
           (line.kind == "error" && line.text.find("cannot connect") != std::string::npos);
}

// Waits until the path is gone.
bool Disappears(const std::string& path, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (fs::exists(path)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// This process as the viewer's host, with the installation lookup pointed at the stand-in.
class ViewerLaunch : public ::testing::Test {
  protected:
    // The exchange has to close before the wait: a connected viewer runs on until its host goes
    // away, and the wait would otherwise use up the whole timeout and fail.
    void TearDown() override {
        EndExchange();
        WaitForViewersToEnd();
    }

    std::string Port() const { return yom::Directory::Instance().GetPort().str(); }
    // Closes the exchange; a viewer connected to it ends.
    void EndExchange() { m_host.reset(); }

    // The arguments of the n-th viewer started (from 1), as it received them.
    std::vector<std::string> StartArguments(int n = 1) const {
        // Counts start lines only, since && stops before ++seen for other kinds. With n = 2 the
        // first start line brings seen to 1 and is passed over, and the second matches.
        int seen = 0;
        const auto start = m_viewer.Log().WaitForLine(
            [&](const support::LogLine& line) { return line.kind == "start" && ++seen == n; },
            kViewerTimeout);
        std::vector<std::string> arguments;
        // On a timeout the list stays empty, so callers assert its size before they index into it.
        if (start) {
            for (const std::string& field : start->fields) {
                arguments.push_back(support::Unquote(field));
            }
        }
        return arguments;
    }

    // Whether the viewer published its kernel under windowId, which it does once connected.
    bool KernelPublished(const std::string& windowId) const {
        return m_viewer.Log()
            .WaitForLine(
                [&](const support::LogLine& line) {
                    // The field count is checked first, because fields[0] and fields[2] are read
                    // right after it.
                    return line.kind == "publish" && line.fields.size() == 3 &&
                           line.fields[0] == "kernel" &&
                           support::Unquote(line.fields[2]) == windowId;
                },
                kViewerTimeout)
            .has_value();
    }

    // Takes the log as it is now and does not wait, so a count of 0 says nothing about lines still
    // to come.
    int CountLines(const char* kind) const {
        int count = 0;
        for (const support::LogLine& line : m_viewer.Log().Lines()) {
            count += line.kind == kind ? 1 : 0;
        }
        return count;
    }

    // Counts last lines of all viewers together. The argument must be at least 1: seen is raised
    // before it is compared, so 0 would never match and the call would run into the timeout.
    bool WaitForEnds(int ends) const {
        int seen = 0;
        return m_viewer.Log()
            .WaitForLine(
                [&](const support::LogLine& line) { return IsLastLine(line) && ++seen == ends; },
                kViewerTimeout)
            .has_value();
    }

    // The log's file is removed with the environment: let every viewer close it first.
    // The utilities that started them are gone, and a viewer's folder goes only once it has
    // ended, by itself or ended when its time was up.
    void WaitForViewersToEnd() const {
        for (const support::LogLine& line : m_viewer.Log().Lines()) {
            const auto temp = std::find(line.fields.begin(), line.fields.end(), "\"-temp\"");
            if (line.kind == "start" && temp != line.fields.end() &&
                temp + 1 != line.fields.end()) {
                EXPECT_TRUE(Disappears(support::Unquote(*(temp + 1)), kViewerTimeout))
                    << "a viewer still runs";
            }
        }
    }

    // Declared before m_host, so it is built first and destroyed last; the log is still there
    // while the exchange closes.
    support::LaunchEnvironment m_viewer;
    std::optional<support::HostExchange> m_host{std::in_place};
};

TEST_F(ViewerLaunch, EveryArgumentReachesTheViewerAndItConnects) {
    const std::string windowId = "0000BEEF_1 \"quoted\" \\\"back\\slash\\";
    const std::string hostType = "files host ✓ 日本\\";
    const std::string edition = "ed\tition Größe 😀 \\\\";
    LmPluginUtil util;
    ASSERT_TRUE(util.StartViewer(false, false, hostType, edition, Port(), windowId,
                                 yu::Symbol::EMPTY, yu::Symbol::EMPTY));
    EXPECT_NE(util.GetProcessId(), 0u);

    std::vector<std::string> arguments = StartArguments();
    ASSERT_EQ(arguments.size(), 11u);
    const std::string temp = arguments[8];
    arguments[8] = "<temp>";
    EXPECT_EQ(arguments,
              (std::vector<std::string>{"-id", windowId, "-embed", "-fileshost", hostType, "-mode",
                                        edition, "-temp", "<temp>", "-port", Port()}));
    EXPECT_TRUE(fs::is_directory(temp)) << temp;
    EXPECT_EQ(fs::path(temp).filename().string().rfind("Orvek", 0), 0u) << temp;
    EXPECT_TRUE(KernelPublished(windowId)) << "the viewer was admitted to -port";
}

// A viewer that is let go has its time to end, and its temporary folder, with what the viewer
// left in it, goes once it has ended: when it ends by itself (its host's exchange closes) well
// before its time is up, or when it runs on and is ended then. Letting it go never waits.
struct LetGoCase {
    const char* name;
    int withinMs;
    bool exchangeCloses;
};

void PrintTo(const LetGoCase& letGo, std::ostream* out) {
    *out << letGo.name;
}

class ViewerLetGo : public ViewerLaunch, public ::testing::WithParamInterface<LetGoCase> {};

TEST_P(ViewerLetGo, EndsWithinItsTimeAndItsFolderGoesAfterIt) {
    const LetGoCase& letGo = GetParam();
    LmPluginUtil util;
    ASSERT_TRUE(util.StartViewer(true, true, "web", "pro", Port(), "0000BEEF_2", yu::Symbol::EMPTY,
                                 yu::Symbol::EMPTY));
    ASSERT_TRUE(KernelPublished("0000BEEF_2"));
    std::vector<std::string> arguments = StartArguments();
    ASSERT_EQ(arguments.size(), 13u);
    const std::string temp = arguments[10];
    arguments[10] = "<temp>";
    EXPECT_EQ(arguments,
              (std::vector<std::string>{"-id", "0000BEEF_2", "-thumbnail", "-nofontpreload",
                                        "-mode", "lmmultiprint", "-embed", "-fileshost", "web",
                                        "-temp", "<temp>", "-port", Port()}));
    // What a viewer leaves behind.
    fs::create_directories(fs::path(temp) / "cache" / "pages");
    std::ofstream(fs::path(temp) / "cache" / "pages" / "1.bin") << "page";
    std::ofstream(fs::path(temp) / "session.txt") << "session";

    const auto letGoAt = std::chrono::steady_clock::now();
    util.EndViewer(letGo.withinMs);
    EXPECT_LT(std::chrono::steady_clock::now() - letGoAt, std::chrono::milliseconds(100));
    EXPECT_EQ(util.GetProcessId(), 0u) << "the utility holds the viewer no longer";
    EXPECT_TRUE(fs::exists(temp)) << "the folder waits for the viewer";
    if (letGo.exchangeCloses) {
        EndExchange();
        EXPECT_TRUE(WaitForEnds(1));
    }
    EXPECT_TRUE(Disappears(temp, kViewerTimeout)) << temp;
    if (letGo.exchangeCloses) {
        EXPECT_LT(std::chrono::steady_clock::now() - letGoAt,
                  std::chrono::milliseconds(letGo.withinMs))
            << "the folder went once the viewer had ended";
    } else {
        EXPECT_EQ(CountLines("end") + CountLines("exit"), 0) << "the viewer was ended";
        EXPECT_GE(std::chrono::steady_clock::now() - letGoAt,
                  std::chrono::milliseconds(letGo.withinMs));
    }
}

INSTANTIATE_TEST_SUITE_P(Viewers, ViewerLetGo,
                         ::testing::Values(LetGoCase{"ending by itself", 60000, true},
                                           LetGoCase{"running on", 300, false}));

TEST_F(ViewerLaunch, AHostTypeOrEditionThatCouldActAsASwitchIsLeftOutAndTraced) {
    yp::ScopedTraceCapture capture("lmplugin/LmPluginUtil:3");
    LmPluginUtil util;
    // The first value would read as a switch of its own; the second would close its quotes and add
    // another "-port". Both are dropped together with their switches, which leaves seven
    // arguments, and the launch still succeeds.
    ASSERT_TRUE(util.StartViewer(false, false, "-mode", "pro\" -port \"elsewhere", Port(),
                                 "0000BEEF_3", yu::Symbol::EMPTY, yu::Symbol::EMPTY));
    std::vector<std::string> arguments = StartArguments();
    ASSERT_EQ(arguments.size(), 7u);
    arguments[4] = "<temp>";
    EXPECT_EQ(arguments, (std::vector<std::string>{"-id", "0000BEEF_3", "-embed", "-temp", "<temp>",
                                                   "-port", Port()}));
    EXPECT_EQ(Failures(*capture),
              (std::vector<std::string>{
                  "Leaving out the hosttype value: it begins with \"-\" or holds a double quote "
                  "or NUL.",
                  "Leaving out the edition value: it begins with \"-\" or holds a double quote "
                  "or NUL."}));
    EXPECT_TRUE(KernelPublished("0000BEEF_3"));
}

TEST_F(ViewerLaunch, AnAbsoluteExecutableNeedsNoInstallation) {
    const std::string nowhere = yu::FileSystem::MkTempDir("noinstallation");
    ASSERT_FALSE(nowhere.empty());
    yp::ScopedTraceCapture capture("lmplugin/LmPluginUtil:3");
    {
        const support::ScopedVariable installation("QUARN_INSTALLATION", nowhere + "/absent");
        const support::ScopedVariable records("XDG_CONFIG_HOME", nowhere);
        LmPluginUtil util;
        EXPECT_FALSE(util.StartViewer(false, false, "", "", Port(), "0000BEEF_4", yu::Symbol::EMPTY,
                                      yu::Symbol::EMPTY));
        EXPECT_FALSE(util.StartViewer(false, false, "", "", Port(), "0000BEEF_4", yu::Symbol::EMPTY,
                                      "quarn"));
        EXPECT_EQ(util.GetProcessId(), 0u);
        EXPECT_EQ(Failures(*capture), (std::vector<std::string>(3, kNoInstallation)))
            << "once when looked up, once per launch that needs it";

        ASSERT_TRUE(util.StartViewer(false, false, "", "", Port(), "0000BEEF_4", yu::Symbol::EMPTY,
                                     support::ViewerExecutable()));
        EXPECT_TRUE(KernelPublished("0000BEEF_4"));
    }
    yu::FileSystem::RemoveTree(nowhere);
}

TEST_F(ViewerLaunch, FailedLaunchesStartNothing) {
    std::string extension;
    yp::LmInfo::GetExeExtension(extension);
    const std::string viewer = support::ViewerExecutable();
    // Cuts "quarn" and the extension off the end and keeps the folder; with ".exe" that is nine
    // characters. The new name gets no extension, as the traced path is expected to show none.
    const std::string absent =
        viewer.substr(0, viewer.size() - ("quarn" + extension).size()) + "absent-viewer";
    // Order matters: the case without an exchange closes it for good, so it has to stay last.
    const struct {
        const char* name;
        bool withPort;
        const char* executableName;
        bool exchangeActive;
        std::string failure;  // the one failure traced (its start), or none
    } cases[] = {
        {"an empty port", false, "", true, ""},
        {"an executable that does not start", true, "absent-viewer", true,
         "Couldn't spawn process: \"" + absent + "\"."},
        {"no main exchange to admit the viewer to", true, "", false, "Couldn't admit the viewer"},
    };
    for (const auto& c : cases) {
        // Read before the exchange is closed, so the last case still passes a port and fails for
        // want of an exchange, not for an empty port.
        const std::string port = c.withPort ? Port() : "";
        if (!c.exchangeActive) {
            EndExchange();
        }
        yp::ScopedTraceCapture capture("lmplugin/LmPluginUtil:3");
        LmPluginUtil util;
        EXPECT_FALSE(util.StartViewer(false, false, "", "", port, "0000BEEF_5", yu::Symbol::EMPTY,
                                      c.executableName))
            << c.name;
        EXPECT_EQ(util.GetProcessId(), 0u) << c.name;
        const std::vector<std::string> failures = Failures(*capture);
        if (c.failure.empty()) {
            EXPECT_TRUE(failures.empty()) << c.name;
        } else {
            ASSERT_EQ(failures.size(), 1u) << c.name;
            EXPECT_EQ(failures[0].rfind(c.failure, 0), 0u) << c.name << ": " << failures[0];
        }
    }
    EXPECT_EQ(CountLines("start"), 0);
}

TEST(LmPluginUtil, ReportsThisInstallationsVersion) {
    const LmPluginUtil util;
    const std::string version = util.GetVersion();
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 3) << version;
}

}  // namespace
