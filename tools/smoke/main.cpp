// quarn-smoke: drives the stack end to end without the host library. It becomes the main
// exchange, launches the viewer of the installation, finds its kernel, reaches the embedded
// control and the world through generated proxies, and shuts the viewer down.

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "lmkapp/embedded_control.h"
#include "lmkapp/kernel.h"
#include "lmkapp/world.h"
#include "yom/directory.h"
#include "yom/exchange.h"
#include "yom/managed_object.h"
#include "yom/message_queue.h"
#include "yp/lm_info.h"
#include "yp/process.h"
#include "yu/file_spec.h"

namespace {

// Runs one viewer process through its whole life and reports each stage on standard output. Run
// configures the exchange, starts the viewer with a window id and the exchange's port, then polls
// until a kernel appears under that id. From the kernel it gets the embedded control, checks for a
// world and asks for shutdown. Failures travel as exceptions to main, which turns them into exit
// code 1.
constexpr int kPollMilliseconds = 50;
constexpr int kKernelPolls = 200;
constexpr int kExitWaitMilliseconds = 10000;

class SmokeRoot final : public yom::ManagedObject {};

void Step(const char* what) {
    // Flushed at once, so the last stage reached is visible even if the next one hangs.
    std::printf("smoke: %s\n", what);
    std::fflush(stdout);
}

std::string ViewerPath() {
    std::string binPath;
    if (!yp::LmInfo::GetBinPath(binPath, "Tavrin Client", "QUARN_INSTALLATION")) {
        throw std::runtime_error("no viewer installation: set QUARN_INSTALLATION");
    }
    std::string extension;
    yp::LmInfo::GetExeExtension(extension);
    yu::FileSpec file;
    file.SetLocation(binPath);
    file.SetFileBaseName("quarn");
    file.SetFileExtension(extension);
    std::string path;
    file.GetFileSpec(path);
    return path;
}

yu::SmartPtr<lmkapp::Kernel> WaitForKernel(SmokeRoot& root, yom::MessageQueue& queue,
                                           const yu::Symbol& windowId) {
    // If each wait takes its full 50 ms, 200 polls give the viewer about 10 seconds to publish;
    // waits that end early shorten that.
    for (int poll = 0; poll < kKernelPolls; ++poll) {
        const yu::SmartPtr<yom::ManagedObject> object =
            root.GetDistinguishedObject(lmkapp::Kernel::InterfaceName(), windowId, 0);
        // A null cast result covers both no object yet and an object of another type; either way
        // polling goes on.
        if (const auto kernel = yu::DynamicCast<lmkapp::Kernel>(object)) {
            return kernel;
        }
        queue.WaitForNewMessages(kPollMilliseconds);
        queue.PollNewMessages();
    }
    throw std::runtime_error("the viewer did not publish its kernel");
}

int Run() {
    if (!yom::Exchange::ConfigureAsMainExchange(0)) {
        throw std::runtime_error("the main exchange cannot be configured");
    }
    const yu::SmartPtr<yom::MessageQueue> queue(new yom::MessageQueue());
    const yu::SmartPtr<SmokeRoot> root(new SmokeRoot());
    // The queue is declared before the root, so at scope exit the root's pointer is released
    // first.
    root->ManageSelf(queue.get(), yu::Symbol("QuarnSmoke"), 1);
    Step("main exchange ready");

    const yu::Symbol windowId("00000000_1");
    yp::Process viewer;
    yom::Exchange::AdmitChild(viewer);
    const std::string path = ViewerPath();
    // The id passed here must be the one WaitForKernel looks up, otherwise the polls run out.
    const std::vector<std::string> arguments{"-id", windowId.safe_c_str(), "-embed", "-port",
                                             yom::Directory::Instance().GetPort().safe_c_str()};
    // A start that reports success but leaves process id 0 counts as failed too.
    if (!viewer.Run(path, arguments, nullptr, false, false, false) || viewer.GetProcId() == 0) {
        throw std::runtime_error("cannot start " + path);
    }
    std::printf("smoke: viewer %s started, process %lu\n", path.c_str(),
                static_cast<unsigned long>(viewer.GetProcId()));

    const yu::SmartPtr<lmkapp::Kernel> kernel = WaitForKernel(*root, *queue, windowId);
    Step("kernel found");
    const yu::SmartPtr<lmkapp::EmbeddedControl> control = kernel->GetEmbeddedControl();
    if (!control) {
        throw std::runtime_error("the kernel gave no embedded control");
    }
    Step("embedded control reached");
    // A missing world is only reported; the run still goes on to shut the viewer down.
    Step(control->GetWorld() ? "world reached" : "the viewer has no world");
    control->Shutdown(0);
    Step("viewer shut down");
    // The result is kept rather than tested here, so the exchange is shut down whether or not the
    // viewer ended in time.
    const bool ended = viewer.WaitForExit(kExitWaitMilliseconds);
    yom::Exchange::Shutdown();
    if (!ended) {
        throw std::runtime_error("the viewer did not end");
    }
    std::printf("smoke: viewer ended with %d\n", viewer.GetExitCode());
    // The viewer's own exit code becomes this program's, so a non-zero one fails the run.
    return viewer.GetExitCode();
}

}  // namespace

int main() {
    try {
        return Run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "smoke: %s\n", error.what());
        return 1;
    }
}
