// The plug-in manager takes the kernel that the launched viewer's process published, and no
// other: another process's is refused (traced as an error), and with no process id set none is
// taken.

#include <cstdint>
#include <string>

#include "lmkapp/kernel.h"
#include "session/manager/plugin_manager_impl.h"
#include "support/viewer_suite.h"
#include "yp/trace_capture.h"

namespace servants_test {
namespace {

struct LookupCase {
    const char* label;
    bool setsProcess;
    std::uint32_t offset;  // from the viewer's process id
    bool taken;
};

const LookupCase kCases[] = {
    {"the viewer's process", true, 0, true},
    {"another process", true, 1, false},
    {"no process set", false, 0, false},
};

int Refusals(const yp::TraceCapture& capture) {
    int refusals = 0;
    for (const auto& line : capture.Lines()) {
        refusals += line.component == "LmPluginManager" && line.type == yp::TraceType::Error &&
                    line.text.rfind("Refused lmkapp::Kernel ", 0) == 0;
    }
    return refusals;
}

class KernelLookupTest : public support::ViewerSuite<KernelLookupTest> {
  public:
    static std::string Scenario() { return "include default\n"; }
};

TEST_F(KernelLookupTest, TakesOnlyTheKernelOfTheViewersProcess) {
    ASSERT_TRUE(Published<lmkapp::Kernel>(kWindowId));
    const std::uint32_t viewer = Viewer().Process().GetProcId();
    for (const LookupCase& c : kCases) {
        SCOPED_TRACE(c.label);
        yp::ScopedTraceCapture trace("lmplugin/LmPluginManager:all");
        const auto manager = lmplugin::LmPluginManagerImpl::Create();
        ASSERT_TRUE(manager->Attach(nullptr, nullptr, "main", kWindowId));
        if (c.setsProcess) {
            manager->SetProcessId(viewer + c.offset);
        }
        EXPECT_EQ(manager->ConnectToKernel(), c.taken);
        EXPECT_EQ(Refusals(*trace), c.taken ? 0 : 1);
    }
}

}  // namespace
}  // namespace servants_test
