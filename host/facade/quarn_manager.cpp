#include "host/facade/quarn_manager.h"

#include <cstdint>
#include <iomanip>
#include <sstream>

#include "host/api/callbacks.h"
#include "host/facade/retired_storage.h"
#include "host/relay/activation_relay.h"
#include "session/launch/lm_plugin_util.h"
#include "session/manager/plugin_manager_impl.h"
#include "session/zeda/zd_plugin_manager_impl.h"
#include "yom/directory.h"
#include "yp/tracer.h"

namespace lmlib {

namespace {

const yp::LMTracer kTracer("quarnif", "QuarnManager");

constexpr std::int32_t kFirstStep = 10;
constexpr std::int32_t kRetry = 50;
constexpr std::int32_t kTerminationDelay = 1000;
constexpr std::int32_t kParentChecks = 20;
// How often a started viewer is looked at, so that one that ends unannounced is noticed well
// within a second.
constexpr std::int32_t kWatchInterval = 200;

// The window id: the handle as a pointer is written on the 32-bit platform (eight upper-case
// hexadecimal digits), "_" and the window's number in the process.
yu::Symbol WindowId(HWND window, int number) {
    std::ostringstream id;
    id << std::uppercase << std::hex << std::setw(8) << std::setfill('0')
       << reinterpret_cast<std::uintptr_t>(window) << std::dec << "_" << number;
    return yu::Symbol(id.str());
}

// Whether window lies inside ancestor: the viewer names its window, and only one in the
// control's own window may be watched and told.
bool LiesInside(HWND window, HWND ancestor) {
    if (ancestor == nullptr) {
        return false;
    }
    for (HWND parent = GetAncestor(window, GA_PARENT); parent != nullptr;
         parent = GetAncestor(parent, GA_PARENT)) {
        if (parent == ancestor) {
            return true;
        }
    }
    return false;
}

bool HasValue(const std::map<yu::Symbol, yu::Symbol>& params, const char* name) {
    const auto found = params.find(yu::Symbol(name));
    return found != params.end() && found->second.length() != 0;
}

}  // namespace

std::atomic<int> QuarnManager::m_windowCount{0};

const yp::LMTracer& QuarnManager::Tracer() {
    return kTracer;
}

QuarnManager::QuarnManager(bool constructionFlag)
    : m_pluginManager(lmplugin::LmPluginManagerImpl::Create()),
      m_zdPluginManager(lmplugin::ZdPluginManagerImpl::Create(&m_pluginManager)) {
    if (constructionFlag) {
        m_pluginManager->SetConstructionFlag();
    }
    m_util = std::make_unique<LmPluginUtil>();
}

QuarnManager::~QuarnManager() {
    UnregisterViewerWindow();
}

void* QuarnManager::operator new(std::size_t size) {
    return host::RetiredStorage::Allocate(size);
}

void QuarnManager::operator delete(void* storage) noexcept {
    host::RetiredStorage::Retire(storage);
}

bool QuarnManager::Start(void* cookie) {
    kTracer("Start\n");
    m_hostCookie = cookie;
    return false;
}

// The viewer's time to end starts before it is told to shut down, so that one that does not
// answer is ended then and the shutdown call returns. A viewer that announced its end is not
// told; the plug-in manager, which would pass its last reports on, goes instead.
void QuarnManager::Stop() {
    kTracer("Stop\n");
    m_stopped = true;
    CancelTimeouts();
    m_watchTimeout = 0;
    UnregisterViewerWindow();
    m_util->EndViewer(LmPluginUtil::kViewerEndMs);
    if (!m_terminating) {
        Guarded([](lmplugin::LmPluginManager& manager) { manager.Shutdown(); });
    } else {
        // Its reports reach nobody once it has gone; the transfer reports that could still have
        // settled a capture are dropped while terminating anyway.
        m_pluginManager = yu::SmartPtr<lmplugin::LmPluginManager>();
    }
}

void QuarnManager::EndViewerAtExit(int endWithinMs) {
    m_util->EndViewer(endWithinMs);
}

bool QuarnManager::OnWindowHandle(HWND window, const yu::Symbol& name) {
    m_timeoutMode = "StartLM";
    const auto agent = m_params.find(yu::Symbol("useragent"));
    const auto plugin = m_params.find(yu::Symbol("pluginType"));
    if (agent != m_params.end() && agent->second.str().find("Chrome") != std::string::npos &&
        plugin != m_params.end() && plugin->second == "npapi") {
        kTracer(yp::TraceType::Info) << "Wait for parent process";
        m_timeoutMode = "WaitForParent";
    }
    m_sourceRequested = HasValue(m_params, "src") || HasValue(m_params, "edurl") ||
                        HasValue(m_params, "lmt") || HasValue(m_params, "sourceurl");
    const int number = ++m_windowCount;
    m_pluginWindow = window;
    m_windowName = name;
    m_windowId = WindowId(window, number);
    ArmTimeout(kFirstStep);
    return false;
}

bool QuarnManager::OnWindowDestroy() {
    UnregisterViewerWindow();
    m_pluginWindow = nullptr;
    return false;
}

void QuarnManager::RegisterViewerWindow() {
    if (m_viewerWindow == m_relayWindow) {
        return;
    }
    UnregisterViewerWindow();
    if (m_viewerWindow != nullptr && LiesInside(m_viewerWindow, m_pluginWindow)) {
        host::RelayRegisterWindow(m_viewerWindow);
        m_relayWindow = m_viewerWindow;
    }
}

void QuarnManager::UnregisterViewerWindow() {
    if (m_relayWindow != nullptr) {
        host::RelayUnregisterWindow(m_relayWindow);
        m_relayWindow = nullptr;
    }
}

void QuarnManager::OnSize(long width, long height) {
    Guarded([&](lmplugin::LmPluginManager& manager) { manager.OnSize(width, height); });
}

void QuarnManager::SetExeName(const yu::Symbol& name) {
    m_exeName = name;
}

void QuarnManager::SetZedaViewControl() {
    m_zedaViewControl = true;
}

yu::Symbol QuarnManager::GetVersion() {
    return m_util->GetVersion();
}

void QuarnManager::HandleMessage(const yom::MessagePtr&) {}

void QuarnManager::OnManage() {
    Guarded([this](lmplugin::LmPluginManager& manager) {
        m_port = yom::Directory::Instance().GetPort();
        ManageObject(dynamic_cast<yom::ManagedObject*>(&manager));
        ManageObject(dynamic_cast<yom::ManagedObject*>(m_zdPluginManager.get()));
    });
}

std::int64_t QuarnManager::ArmTimeout(std::int32_t delay) {
    return m_stopped ? 0 : AddSingleShotTimeout(delay);
}

// The start-up: each state's step runs in a fixed order, and a step that reaches the next
// state goes on with that state's step in the same call. A step that must wait arms a time-out.
// The watch of the viewer has a time-out of its own.
void QuarnManager::HandleTimeoutEvent(std::int64_t timeoutId) {
    if (m_stopped) {
        return;
    }
    if (timeoutId == m_watchTimeout) {
        m_watchTimeout = 0;
        WatchViewer();
        return;
    }
    if (m_timeoutMode == "WaitForParent" && !WaitForParent()) {
        return;
    }
    if (m_timeoutMode == "StartLM" && !StartViewer()) {
        return;
    }
    if (m_timeoutMode == "InitialiseLM" && !RunStartupStep("InitialiseLM")) {
        return;
    }
    if (m_timeoutMode == "ConnectToKernel" && !RunStartupStep("ConnectToKernel")) {
        return;
    }
    if (m_timeoutMode == "ConnectToLM") {
        RunStartupStep("ConnectToLM");
        return;
    }
    if (m_timeoutMode == "RNExiting") {
        kTracer(yp::TraceType::Info) << "+m_timeoutMode == RNExiting";
        m_timeoutMode.clear();
        host::callbacks::QuarnTerminating(m_hostCookie);
        kTracer(yp::TraceType::Info) << "-m_timeoutMode == RNExiting";
    }
}

// In a browser that parents the plug-in window late, waits until its parent has a parent:
// up to 20 checks, 50 apart, then launches anyway.
bool QuarnManager::WaitForParent() {
    if (m_parentRetries == kParentChecks) {
        kTracer(yp::TraceType::Info) << "Give up waiting for the plugin browser to be parented "
                                        "against the browser window";
    } else if (m_pluginWindow == nullptr) {
        return false;
    } else if (GetAncestor(GetParent(m_pluginWindow), GA_PARENT) == nullptr) {
        kTracer(yp::TraceType::Info)
            << "Plugin window not parented to the browser window, wait and try again";
        ++m_parentRetries;
        ArmTimeout(kRetry);
        return false;
    } else {
        kTracer(yp::TraceType::Info) << "Pluing window is now parented against the browser window";
    }
    m_timeoutMode = "StartLM";
    return true;
}

// A launch that fails ends the start-up and the control.
bool QuarnManager::StartViewer() {
    kTracer("HandleTimeoutEvent - StartLM");
    const bool batchPrint =
        m_pluginParams.batchprint == "true" || m_pluginParams.batchprint == "TRUE";
    if (!m_util->StartViewer(m_pluginParams.thumbnail, batchPrint, m_pluginParams.hosttype,
                             m_pluginParams.edition, m_port, m_windowId, yu::Symbol::EMPTY,
                             m_exeName)) {
        EndWithoutViewer("Couldn't start the viewer.");
        return false;
    }
    m_timeoutMode = "InitialiseLM";
    if (m_pluginManager) {
        m_pluginManager->SetProcessId(m_util->GetProcessId());
    }
    if (m_watchTimeout == 0) {
        m_watchTimeout = ArmTimeout(kWatchInterval);
    }
    return true;
}

// A viewer that has announced its end takes the road of its notice; one that ends without it
// takes the same road, once a call of the plug-in manager in which the watch came has returned
// (it fails as the viewer's connection closes, and ends what it reports first).
void QuarnManager::WatchViewer() {
    if (m_terminating) {
        return;
    }
    if (m_callsRunning == 0 && m_util->ViewerEnded()) {
        EndWithoutViewer("The viewer ended without announcing it.");
        return;
    }
    m_watchTimeout = ArmTimeout(kWatchInterval);
}

// The manager's shutdown settles what the viewer will not finish (a pending capture reports
// its failure) before it goes.
void QuarnManager::EndWithoutViewer(const char* failure) {
    kTracer(yp::TraceType::Error) << failure;
    m_terminating = true;
    host::ShutDownManager(m_pluginManager, kTracer);
    m_timeoutMode = "RNExiting";
    ArmTimeout(0);
}

// One connection step under the guard. True moves on to the next state. A step that answers
// false is tried again 50 later; without a manager, or once the guard has fired, nothing more
// is armed and the start-up stops.
bool QuarnManager::RunStartupStep(const std::string& state) {
    kTracer("HandleTimeoutEvent - %s", state.c_str());
    bool ran = false;
    const bool done = Guarded(false, [&](lmplugin::LmPluginManager& manager) {
        bool result = false;
        if (state == "InitialiseLM") {
            manager.SetParameters(m_pluginParams);
            result = manager.Attach(this, m_pluginWindow, m_windowName, m_windowId);
        } else if (state == "ConnectToKernel") {
            result = manager.ConnectToKernel();
        } else {
            result = manager.ConnectToLM();
        }
        ran = true;
        return result;
    });
    if (!ran) {
        return false;
    }
    if (!done) {
        ArmTimeout(kRetry);
        return false;
    }
    if (state == "InitialiseLM") {
        m_timeoutMode = "ConnectToKernel";
    } else if (state == "ConnectToKernel") {
        m_timeoutMode = "ConnectToLM";
    }
    return true;
}

void QuarnManager::OnGuiAttached() {
    Guarded([](lmplugin::LmPluginManager& manager) { manager.InitialiseGui(); });
}

void QuarnManager::OnInitialisationComplete(bool) {
    Guarded([](lmplugin::LmPluginManager& manager) { manager.LoadContent(); });
}

// The load completion always reaches the host, also when asking for the viewer's window fails.
void QuarnManager::OnLoadComplete() {
    m_sourceRequested = false;
    const std::uint64_t window = Guarded(std::uint64_t{0}, [](lmplugin::LmPluginManager& manager) {
        return manager.GetEmbedWindow();
    });
    m_viewerWindow =
        reinterpret_cast<HWND>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(window)));
    RegisterViewerWindow();
    if (m_zedaViewControl) {
        host::callbacks::ZedaLoadComplete(m_hostCookie);
    } else {
        host::callbacks::LoadComplete(m_hostCookie);
    }
    GetLoadProgress();
    if (m_reloadPending) {
        m_sourceRequested = true;
        m_reloadPending = false;
        Guarded([this](lmplugin::LmPluginManager& manager) {
            manager.SetParameters(m_pluginParams);
            manager.LoadContent();
        });
    }
}

void QuarnManager::OnTavrinTerminating() {
    kTracer("+OnTavrinTerminating\n");
    m_terminating = true;
    m_timeoutMode = "RNExiting";
    ArmTimeout(kTerminationDelay);
    kTracer("-OnTavrinTerminating\n");
}

// Outside the guard: a failure goes on to the viewer's call, whose queue drops it.
void QuarnManager::OnGoHome() {
    m_zdPluginManager->GoHome();
}

}  // namespace lmlib
