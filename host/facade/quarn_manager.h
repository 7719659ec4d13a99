#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/facade/exception_guard.h"
#include "quarnif.h"
#include "session/plugin_actions.h"
#include "session/plugin_manager.h"
#include "session/plugin_params.h"
#include "session/zd_plugin_manager.h"
#include "win32/windows_api.h"
#include "yom/managed_object.h"
#include "yu/smart_ptr.h"
#include "yu/symbol.h"

class LmPluginUtil;

namespace host {
class Session;
}

namespace lmlib {

// One embedded viewer window of a host: the handle the host keeps. It starts the viewer once the
// host has handed over its window (a small state machine on single-shot time-outs), forwards the
// host's commands to its plug-in manager behind one exception guard, and turns the viewer's
// reports into the host's callbacks. Everything runs on the thread that started the control.
// A viewer that cannot be started, or that ends without announcing it, ends the control as a
// viewer's own termination notice does: the host's terminating callback, once.
class QUARNIF_API QuarnManager : public yom::ManagedObject, private LmPluginActions {
  public:
    explicit QuarnManager(bool constructionFlag);
    ~QuarnManager() override;
    QuarnManager(const QuarnManager&) = delete;
    QuarnManager& operator=(const QuarnManager&) = delete;

    // The storage of a destroyed control is kept from reuse for the next controls (see
    // host/facade/retired_storage.h), so that a stale handle never names a newer control.
    static void* operator new(std::size_t size);
    static void operator delete(void* storage) noexcept;

    bool Start(void* cookie);
    // Ends the control: no time-out of it runs any more, and its viewer has a bounded time to
    // end, waited for off this thread. The plug-in manager shuts the viewer down, or, when the
    // viewer announced its end, goes. Nothing of the viewer reaches the host afterwards; the
    // object stays usable until its last reference goes.
    void Stop();

    bool OnWindowHandle(HWND window, const yu::Symbol& name);
    bool OnWindowDestroy();
    void OnSize(long width, long height);
    void SetExeName(const yu::Symbol& name);
    void SetZedaViewControl();
    yu::Symbol GetVersion();
    yu::SmartPtr<lmplugin::LmPluginManager>& GetLmPluginManager() { return m_pluginManager; }
    yu::SmartPtr<lmplugin::ZdPluginManager>& GetZdPluginManager() { return m_zdPluginManager; }

    void SetStringParam(const yu::Symbol& name, const yu::Symbol& value);
    void UpdateStringParam(const yu::Symbol& name, const yu::Symbol& value);

#include "host/facade/commands.inc"

    void HandleMessage(const yom::MessagePtr& message) override;
    void HandleTimeoutEvent(std::int64_t timeoutId) override;
    void OnManage() override;

  private:
    friend class host::Session;

#include "host/facade/relays.inc"

    // The exception guard (host/facade/exception_guard.h): runs call on the plug-in manager and
    // gives its result; without a manager, or when call throws, gives fallback. The first
    // exception traces, shuts the manager down and drops it for good. The call is counted in
    // m_callsRunning while it runs.
    template <class Result, class Call>
    Result Guarded(Result fallback, Call&& call) {
        struct Running {
            explicit Running(int& count) : calls(++count) {}
            ~Running() { --calls; }
            int& calls;
        } running(m_callsRunning);
        return host::RunGuarded(m_pluginManager, Tracer(), fallback, std::forward<Call>(call));
    }
    template <class Call>
    void Guarded(Call&& call) {
        Guarded(false, [&call](lmplugin::LmPluginManager& manager) {
            call(manager);
            return true;
        });
    }
    // The control's tracer: "quarnif" / "QuarnManager".
    static const yp::LMTracer& Tracer();

    // The viewer's window in the window-activation relay: registered at load completion when it
    // lies inside the plug-in window, unregistered when the plug-in window goes, at the stop and
    // at the end.
    void RegisterViewerWindow();
    void UnregisterViewerWindow();

    bool RunStartupStep(const std::string& state);
    bool WaitForParent();
    bool StartViewer();
    void RequestLoad(const yu::Symbol& value);
    // A time-out of the control; none once it is stopped (0).
    std::int64_t ArmTimeout(std::int32_t delay);
    // Every so often while the started viewer runs, until it announces its end.
    void WatchViewer();
    // The viewer cannot be started or has ended unannounced: traced as a failure, the plug-in
    // manager goes and the host gets its terminating callback from the next turn.
    void EndWithoutViewer(const char* failure);
    // The process ends with the control still open: the viewer has endWithinMs to end (its
    // connection closes with the exchange) and its folder goes after it.
    void EndViewerAtExit(int endWithinMs);

    yu::SmartPtr<lmplugin::LmPluginManager> m_pluginManager;
    // Declared after m_pluginManager, which it reads, so that it is released first.
    yu::SmartPtr<lmplugin::ZdPluginManager> m_zdPluginManager;
    std::unique_ptr<LmPluginUtil> m_util;
    yu::Symbol m_port;
    std::string m_timeoutMode;
    HWND m_pluginWindow = nullptr;
    yu::Symbol m_windowName;
    HWND m_viewerWindow = nullptr;
    // The window registered with the relay; null when none is.
    HWND m_relayWindow = nullptr;
    yu::Symbol m_windowId;
    std::map<yu::Symbol, yu::Symbol> m_params;
    yu::Symbol m_exeName;
    bool m_zedaViewControl = false;
    PluginParams m_pluginParams;
    void* m_hostCookie = nullptr;
    bool m_terminating = false;
    bool m_sourceRequested = false;
    bool m_reloadPending = false;
    std::int32_t m_parentRetries = 0;
    // The armed time-out that watches the viewer; 0 while none is.
    std::int64_t m_watchTimeout = 0;
    // Calls of the plug-in manager under way: the viewer's end waits until they have returned.
    int m_callsRunning = 0;
    bool m_stopped = false;

    // Plug-in windows handed to any control of the process; the window ids count them.
    static std::atomic<int> m_windowCount;
};

}  // namespace lmlib
