#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "yp/module_hold.h"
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
// controls are open the library holds itself loaded (yp::ModuleHold).
//
// The session's lock orders the starts and stops of all threads but is never held across a
// call to a viewer: a stop's shutdown of its viewer runs outside it, and the handle lookup of
// the flat functions takes a lock of its own only for the lookup.
class Session : public yp::ObjectLevelLockable<Session*> {
  public:
    static Session& Instance();

    Session();
    // At the library's unload no control is open (the hold keeps it loaded until the last
    // stop). At the end of a process with controls open they stay as they are: the exchange
    // is shut down when this module owns it, and their viewers are given a moment to end
    // before they are ended.
    ~Session() override;

    // A new control for the calling thread, started with the host's cookie; null when no
    // control can be made (no exchange, no actor, a failure while it was made).
    lmlib::QuarnManager* StartControl(void* cookie, bool constructionFlag);
    // Stops and releases a control that StartControl returned: from the moment it is called the
    // handle is refused, and once it returns nothing of the control reaches the host. Its
    // objects go as soon as no running call holds them. False for a null handle, one that is
    // not a live control (never started, or already stopped), or when Stop failed.
    bool StopControl(lmlib::QuarnManager* handle);
    // The control behind the handle, held for the caller; null for a handle that is not a
    // control started and not yet stopped. Waits for no start or stop.
    yu::SmartPtr<lmlib::QuarnManager> FindLiveControl(const lmlib::QuarnManager* handle) const;

  private:
    // A live control with the actor that manages it.
    struct Control {
        yu::SmartPtr<lmlib::QuarnManager> manager;
        yu::SmartPtr<Actor> actor;
    };

    yu::SmartPtr<Actor> FindOrCreateActor(std::uint32_t threadId, bool constructionFlag);
    lmlib::QuarnManager* CreateManager(const yu::SmartPtr<Actor>& actor, std::uint32_t threadId,
                                       void* cookie, bool constructionFlag);
    bool TakeControl(const lmlib::QuarnManager* handle, Control& control);
    void DropIdleActor(const yu::SmartPtr<Actor>& actor) noexcept;
    bool NoControls() const noexcept;
    void ConfigureProcess();
    void ReleaseModule() noexcept;
    void ReleaseActorsAndExchange() noexcept;
    void LeaveOpenControls() noexcept;

    std::map<std::uint32_t, yu::SmartPtr<Actor>> m_actors;
    // The controls started and not yet stopped, each with the session's reference on it; a
    // stale or foreign handle is not among them. Changed under both locks, looked up under
    // m_controlsLock alone.
    mutable std::mutex m_controlsLock;
    std::map<const lmlib::QuarnManager*, Control> m_controls;
    // Stops that have left m_controls and not yet ended: the exchange stays until they have.
    std::uint32_t m_stopping = 0;
    yp::ModuleHold m_hold;
    bool m_traceConfigured = false;
    bool m_ownsExchange = false;
};

}  // namespace host
