// The main job as a test: the demo host runs against the stand-in viewer of the test
// installation, reaches load-complete (its exit code says so), and its commands reach the viewer.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/launch_environment.h"
#include "yp/lm_info.h"
#include "yp/process.h"
#include "yu/file_spec.h"

namespace {

// Long enough for a viewer started under wine.
constexpr int kPatienceMilliseconds = 90000;

std::string DemoExecutable() {
    std::string extension;
    yp::LmInfo::GetExeExtension(extension);
    yu::FileSpec file;
    file.SetLocation(support::InstallationFolder());
    file.SetFileBaseName("quarn-demo");
    file.SetFileExtension(extension);
    std::string path;
    file.GetFileSpec(path);
    return path;
}

bool Holds(const std::vector<std::string>& calls, const std::string& call) {
    for (const auto& made : calls) {
        if (made.compare(0, call.size(), call) == 0) {
            return true;
        }
    }
    return false;
}

TEST(Demo, ReachesLoadCompleteAndItsCommandsReachTheViewer) {
    support::LaunchEnvironment viewer;
    yp::Process demo;
    ASSERT_TRUE(
        demo.Run(DemoExecutable(), {"file:///demo/assembly.lmv"}, nullptr, false, false, false));
    ASSERT_TRUE(demo.WaitForExit(kPatienceMilliseconds));
    EXPECT_EQ(demo.GetExitCode(), 0) << "the demo did not reach load-complete or did not stop";
    const bool ended =
        viewer.Log()
            .WaitForLine([](const support::LogLine& line) { return line.kind == "exit"; },
                         std::chrono::milliseconds(kPatienceMilliseconds))
            .has_value();
    EXPECT_TRUE(ended);
    const auto calls = support::CallTexts(viewer.Log());
    for (const std::string call :
         {"control FileOpen", "view GetLocation__ORyg::Location",
          "view SetLocation__IRyg::Location", "webapi ZoomToAll__Il 500", "control Shutdown__Il"}) {
        EXPECT_TRUE(Holds(calls, call)) << call;
    }
}

}  // namespace
