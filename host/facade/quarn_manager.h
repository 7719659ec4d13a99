#pragma once

#include <atomic>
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

namespace lmlib {

// One embedded viewer window of a host: the handle the host keeps. It starts the viewer once the
// host has handed over its window (a small state machine on single-shot time-outs), forwards the
// host's commands to its plug-in manager behind one exception guard, and turns the viewer's
// reports into the host's callbacks. Everything runs on the thread that started the control.
class QUARNIF_API QuarnManager : public yom::ManagedObject, private LmPluginActions {
  public:
    explicit QuarnManager(bool constructionFlag);
    ~QuarnManager() override;
    QuarnManager(const QuarnManager&) = delete;
    QuarnManager& operator=(const QuarnManager&) = delete;

    bool Start(void* cookie);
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
#include "host/facade/relays.inc"

    // The exception guard (host/facade/exception_guard.h): runs call on the plug-in manager and
    // gives its result; without a manager, or when call throws, gives fallback. The first
    // exception traces, shuts the manager down and drops it for good.
    template <class Result, class Call>
    Result Guarded(Result fallback, Call&& call) {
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

    // Plug-in windows handed to any control of the process; the window ids count them.
    static std::atomic<int> m_windowCount;
};

}  // namespace lmlib
