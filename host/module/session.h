#pragma once

#include <cstdint>
#include <map>

#include "host/module/module_hold.h"
#include "yp/object_level_lockable.h"
#include "yu/smart_ptr.h"

namespace lmlib {
class QuarnManager;
}

namespace host {

class Actor;

// The one process-wide object through which hosts start and end controls. Every host thread
// that starts a control gets one actor with its own queue, which manages that thread's
// controls; the first start while no control is open makes this module the process's main
// messaging exchange, and the last stop shuts it down again when this module owns it. While
// controls are open the library holds itself loaded (ModuleHold).
class Session : public yp::ObjectLevelLockable<Session*> {
  public:
    static Session& Instance();

    Session();
    ~Session() override;

    // A new control for the calling thread, started with the host's cookie; null when no
    // control can be made (no exchange, no actor, a failure while it was made).
    lmlib::QuarnManager* StartControl(void* cookie, bool constructionFlag);
    // Stops and releases a control that StartControl returned. False for a null handle, one
    // that is not a live control (never started, or already stopped), or when Stop failed.
    bool StopControl(lmlib::QuarnManager* handle);
    // Whether the handle is a control started and not yet stopped.
    bool IsLiveControl(const lmlib::QuarnManager* handle) const;

  private:
    yu::SmartPtr<Actor> FindOrCreateActor(std::uint32_t threadId, bool constructionFlag);
    lmlib::QuarnManager* CreateManager(Actor& actor, std::uint32_t threadId, void* cookie,
                                       bool constructionFlag);
    void ConfigureProcess();
    void ReleaseModule() noexcept;
    void ReleaseActorsAndExchange() noexcept;

    std::map<std::uint32_t, yu::SmartPtr<Actor>> m_actors;
    // The controls started and not yet stopped, each with the session's reference on it; a
    // stale or foreign handle is not among them.
    std::map<const lmlib::QuarnManager*, yu::SmartPtr<lmlib::QuarnManager>> m_controls;
    ModuleHold m_hold;
    bool m_traceConfigured = false;
    bool m_ownsExchange = false;
};

}  // namespace host
