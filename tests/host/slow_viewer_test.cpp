// A viewer that is slow at start, here stopped for 5 s just after it published its kernel and
// before the library asked which process published it: the control loads once it goes on.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "road_fixture.h"
#include "support/launch_environment.h"
#include "yp/trace_capture.h"

#if defined(_WIN32)
#include <tlhelp32.h>
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#endif

namespace host_test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kViewerName = "quarn";

#if defined(_WIN32)

using SuspendCall = LONG(NTAPI*)(HANDLE);

// The child process of this one that runs the named executable; 0 for none.
std::uint32_t ChildNamed(const std::string& name) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    std::uint32_t found = 0;
    for (BOOL more = Process32First(snapshot, &entry); more && found == 0;
         more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID == GetCurrentProcessId() &&
            _stricmp(entry.szExeFile, (name + ".exe").c_str()) == 0) {
            found = entry.th32ProcessID;
        }
    }
    CloseHandle(snapshot);
    return found;
}

bool SetSuspended(std::uint32_t process, bool suspended) {
    const auto call = reinterpret_cast<SuspendCall>(reinterpret_cast<void*>(GetProcAddress(
        GetModuleHandleA("ntdll.dll"), suspended ? "NtSuspendProcess" : "NtResumeProcess")));
    const HANDLE handle = OpenProcess(PROCESS_SUSPEND_RESUME, FALSE, process);
    const bool done = call != nullptr && handle != nullptr && call(handle) >= 0;
    if (handle != nullptr) {
        CloseHandle(handle);
    }
    return done;
}

#else

std::uint32_t ChildNamed(const std::string& name) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid;
        std::string command;
        std::string state;
        long parent = 0;
        if (stat >> pid >> command >> state >> parent && parent == getpid() &&
            command == "(" + name + ")") {
            return static_cast<std::uint32_t>(std::stoul(pid));
        }
    }
    return 0;
}

bool SetSuspended(std::uint32_t process, bool suspended) {
    return kill(static_cast<pid_t>(process), suspended ? SIGSTOP : SIGCONT) == 0;
}

#endif

// Holds a process stopped until it is released or destroyed.
class Suspension {
  public:
    explicit Suspension(std::uint32_t process)
        : m_process(process), m_held(process != 0 && SetSuspended(process, true)) {}
    ~Suspension() { Release(); }
    Suspension(const Suspension&) = delete;
    Suspension& operator=(const Suspension&) = delete;

    bool Held() const noexcept { return m_held; }
    void Release() {
        if (m_held) {
            SetSuspended(m_process, false);
            m_held = false;
        }
    }

  private:
    std::uint32_t m_process;
    bool m_held;
};

#if defined(_WIN32)
// Whether the library refused the viewer's kernel (its process not told yet) at least once.
bool Refused(const yp::TraceCapture& capture) {
    for (const yp::TraceLine& line : capture.Lines()) {
        if (line.text.rfind("Refused lmkapp::Kernel", 0) == 0) {
            return true;
        }
    }
    return false;
}
#endif

TEST_F(RoadTest, AViewerStoppedAfterPublishingItsKernelLoadsOnceItGoesOn) {
    // The kernel comes well after the viewer's first line, so that the host can be held before.
    support::LaunchEnvironment viewer(R"(include default
at start
    publish webapi "WebApiModuleThread-{id}"
    wait 1500
    publish kernel "{id}"
end
)");
    const yp::ScopedTraceCapture capture("lmplugin/LmPluginManager:3");
    void* const cookie = reinterpret_cast<void*>(0x5191);
    lmlib::QuarnManager* control = StartControl(cookie);
    ASSERT_NE(control, nullptr);
    HandOver(control);
    const auto isWebApi = [](const support::LogLine& line) {
        return line.kind == "publish" && line.text.find("WebApiModule") != std::string::npos;
    };
    const auto isKernel = [](const support::LogLine& line) {
        return line.kind == "publish" && line.text.find("lmkapp::Kernel") != std::string::npos;
    };
    ASSERT_TRUE(viewer.Log().WaitForLine(isWebApi, kPatience)) << LogText(viewer.Log());

    // The host thread looks for the kernel only between its messages: held here, it cannot ask
    // the viewer anything before the viewer is stopped.
    std::unique_ptr<Suspension> stopped;
    m_host.Run([&] {
        if (viewer.Log().WaitForLine(isKernel, kPatience)) {
            EXPECT_TRUE(viewer.Log().Calls().empty()) << "the host took the kernel too soon";
            stopped = std::make_unique<Suspension>(ChildNamed(kViewerName));
        }
    });
    ASSERT_TRUE(stopped && stopped->Held()) << LogText(viewer.Log());
    const auto since = Clock::now();
    std::this_thread::sleep_until(since + std::chrono::seconds(5));
    stopped->Release();

    EXPECT_TRUE(LoadCompleted(cookie)) << LogText(viewer.Log());
#if defined(_WIN32)
    EXPECT_TRUE(Refused(*capture)) << "the first question about the viewer's process timed out";
#endif
    EXPECT_TRUE(Stop(control));
    EXPECT_TRUE(ViewerEnded(viewer.Log())) << LogText(viewer.Log());
}

}  // namespace
}  // namespace host_test
