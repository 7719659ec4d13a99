// The real launch path finds the stand-in through the installation lookup; the stand-in then
// takes its log and scenario from the environment that the test prepared.

#include "support/launch_environment.h"

#include <chrono>

#include "lmkapp/embedded_control.h"
#include "viewer_fixture.h"
#include "yom/directory.h"
#include "yom/exchange.h"
#include "yp/environment.h"
#include "yp/lm_info.h"
#include "yu/file_spec.h"

namespace viewer {
namespace {

TEST(LaunchEnvironmentTest, PointsTheInstallationLookupAtTheStandIn) {
    support::HostExchange host;
    // Declared outside the inner block, so the process object outlives the environment that the
    // child was started in.
    yp::Process process;
    {
        // The environment lasts to the end of this block; the lookup, the launch and the log check
        // all depend on it.
        support::LaunchEnvironment environment(R"(object control lmkapp::EmbeddedControl
at start
    publish control "from the environment"
end
answer control GetNumberOfSheets -> 4
)");
        std::string bin;
        ASSERT_TRUE(yp::LmInfo::GetBinPath(bin, "Tavrin Client", "QUARN_INSTALLATION"));
        EXPECT_EQ(bin, support::InstallationFolder());
        std::string extension;
        yp::LmInfo::GetExeExtension(extension);
        yu::FileSpec executable;
        executable.SetLocation(bin);
        executable.SetFileBaseName("quarn");
        executable.SetFileExtension(extension);
        std::string path;
        executable.GetFileSpec(path);

        // As in ViewerProcess, the process object is admitted to the exchange before it is run.
        yom::Exchange::AdmitChild(process);
        ASSERT_TRUE(process.Run(
            path,
            {"-id", "0000ABCD_1", "-embed", "-port", yom::Directory::Instance().GetPort().str()},
            nullptr, false, false, false));
        // The arguments carry no -scenario, so an object published under this name shows that the
        // scenario text arrived through the environment.
        const yu::SmartPtr<yom::ManagedObject> object =
            host.WaitForObject("lmkapp::EmbeddedControl", "from the environment", 30000);
        auto* control = dynamic_cast<lmkapp::EmbeddedControl*>(object.get());
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetNumberOfSheets(), 4);
        // No -log was passed either, so the logged call shows that the log path came the same way.
        EXPECT_TRUE(environment.Log().WaitForCall("GetNumberOfSheets", std::chrono::seconds(30)));
        process.Kill();
    }
    // The block's end destroyed the environment object, after which both variables must read as
    // empty.
    EXPECT_EQ(yp::Environment::Get("QUARN_VIEWER_LOG"), "");
    EXPECT_EQ(yp::Environment::Get("QUARN_VIEWER_SCENARIO"), "");
}

}  // namespace
}  // namespace viewer
