#include "host/module/session.h"

#include <string>
#include <utility>

#include "host/facade/quarn_manager.h"
#include "quarnif.h"
#include "session/events/exception_safe_queue.h"
#include "yom/exchange.h"
#include "yom/managed_object.h"
#include "yp/environment.h"
#include "yp/process.h"
#include "yp/thread.h"
#include "yp/trace_controller.h"
#include "yp/tracer.h"

namespace host {

namespace {

const yp::LMTracer kTracer("quarnif", "Plugin");

// What the viewers that are still on their way out get when the library goes or the process
// ends normally.
constexpr int kViewersAtTheEndMs = 1000;

}  // namespace

// The managed object of one host thread: its queue serves the thread's controls on the thread's
// Windows message loop. It ignores messages sent to itself.
class Actor : public yom::ManagedObject {
  public:
    // The flag reaches the queue's constructor, which ignores it.
    Actor(std::uint32_t threadId, bool constructionFlag)
        : m_queue(new lmplugin::ExceptionSafeQueue(constructionFlag)), m_name("QuarnIf") {
        // The thread id keeps the actors' names apart: thread 4120 gets "QuarnIf_4120".
        m_name += "_" + std::to_string(threadId);
        kTracer("Create actor %s\n", m_name.c_str());
        ManageSelf(m_queue.get(), yu::Symbol(m_name), 1);
    }

    ~Actor() override { kTracer("Destroy actor %s\n", m_name.c_str()); }

    void HandleMessage(const yom::MessagePtr&) override {}

    // Controls counted on this actor, changed only under the session's lock; at 0 the actor may
    // leave the map.
    std::uint32_t m_managerCount = 0;

  private:
    yu::SmartPtr<lmplugin::ExceptionSafeQueue> m_queue;
    std::string m_name;
};

Session& Session::Instance() {
    static Session session;
    return session;
}

Session::Session() : ObjectLevelLockable(500) {}

Session::~Session() {
    if (!NoControls()) {
        LeaveOpenControls();
    }
    m_actors.clear();
    yp::Process::FinishLetGo(kViewersAtTheEndMs);
}

lmlib::QuarnManager* Session::StartControl(void* cookie, bool constructionFlag) {
    kTracer("StartControl\n");
    const Lock lock(*this);
    if (NoControls()) {
        m_hold.Take(this);
        try {
            ConfigureProcess();
        } catch (...) {
            m_hold.Drop();
            return nullptr;
        }
    }
    const std::uint32_t threadId = yp::Thread::GetCurrentThreadId();
    lmlib::QuarnManager* manager = nullptr;
    if (const auto actor = FindOrCreateActor(threadId, constructionFlag)) {
        if (yom::Exchange::ExchangeIsActive()) {
            manager = CreateManager(actor, threadId, cookie, constructionFlag);
        }
    }
    if (manager != nullptr) {
        return manager;
    }
    if (NoControls()) {
        ReleaseModule();
    }
    return nullptr;
}

// The trace switch is read at the first start of the process; the exchange is set up at every
// start that finds no live control.
void Session::ConfigureProcess() {
    if (!m_traceConfigured) {
        // Set before the read, so that a failed attempt is not repeated at the next start.
        m_traceConfigured = true;
        const std::string trace = yp::Environment::Get("QUARNIF_TRACE");
        if (!trace.empty()) {
            yp::LMTraceController::Instance().Configure(trace, true);
        }
    }
    m_ownsExchange = yom::Exchange::ConfigureAsMainExchange(0);
}

yu::SmartPtr<Actor> Session::FindOrCreateActor(std::uint32_t threadId, bool constructionFlag) {
    // The lookup inserts an empty entry for a new thread, which is why a failed construction has
    // to erase it.
    auto& entry = m_actors[threadId];
    if (!entry) {
        try {
            entry = yu::SmartPtr<Actor>(new Actor(threadId, constructionFlag));
        } catch (...) {
            m_actors.erase(threadId);
            return yu::SmartPtr<Actor>();
        }
    }
    return entry;
}

lmlib::QuarnManager* Session::CreateManager(const yu::SmartPtr<Actor>& actor,
                                            std::uint32_t threadId, void* cookie,
                                            bool constructionFlag) {
    yu::SmartPtr<lmlib::QuarnManager> manager;
    try {
        manager = yu::SmartPtr<lmlib::QuarnManager>(new lmlib::QuarnManager(constructionFlag));
    } catch (...) {
        return nullptr;
    }
    try {
        ++actor->m_managerCount;
        actor->ManageObject(manager.get());
        manager->Start(cookie);
        const std::lock_guard<std::mutex> controls(m_controlsLock);
        m_controls.emplace(manager.get(), Control{manager, actor});
    } catch (...) {
        actor->ReleaseObject(manager.get());
        if (actor->m_managerCount > 0 && --actor->m_managerCount == 0) {
            m_actors.erase(threadId);
        }
        return nullptr;
    }
    return manager.get();
}

// The control's own actor is counted down, whichever thread stops it. The viewer's shutdown
// runs without the session's lock, so that other threads' controls go on meanwhile.
bool Session::StopControl(lmlib::QuarnManager* handle) {
    kTracer("StopControl\n");
    if (handle == nullptr) {
        return false;
    }
    Control control;
    {
        const Lock lock(*this);
        if (!TakeControl(handle, control)) {
            return false;
        }
        ++m_stopping;
        if (control.actor->m_managerCount > 0) {
            --control.actor->m_managerCount;
        }
    }
    bool stopped = false;
    try {
        control.manager->Stop();
        stopped = true;
    } catch (...) {
    }
    control.actor->ReleaseObject(control.manager.get());
    try {
        control.manager = yu::SmartPtr<lmlib::QuarnManager>();
    } catch (...) {
    }
    const Lock lock(*this);
    --m_stopping;
    DropIdleActor(control.actor);
    try {
        control.actor = yu::SmartPtr<Actor>();
    } catch (...) {
    }
    if (NoControls()) {
        ReleaseModule();
    }
    return stopped;
}

yu::SmartPtr<lmlib::QuarnManager> Session::FindLiveControl(
    const lmlib::QuarnManager* handle) const {
    const std::lock_guard<std::mutex> lock(m_controlsLock);
    const auto found = m_controls.find(handle);
    return found != m_controls.end() ? found->second.manager : yu::SmartPtr<lmlib::QuarnManager>();
}

// Session lock held.
bool Session::TakeControl(const lmlib::QuarnManager* handle, Control& control) {
    const std::lock_guard<std::mutex> lock(m_controlsLock);
    const auto found = m_controls.find(handle);
    if (found == m_controls.end()) {
        return false;
    }
    control = std::move(found->second);
    m_controls.erase(found);
    return true;
}

// Session lock held: an actor without controls leaves the map when this module owns the
// exchange, unless a start on its thread has taken it up again meanwhile.
void Session::DropIdleActor(const yu::SmartPtr<Actor>& actor) noexcept {
    if (actor->m_managerCount != 0 || !m_ownsExchange) {
        return;
    }
    for (auto entry = m_actors.begin(); entry != m_actors.end(); ++entry) {
        if (entry->second == actor) {
            m_actors.erase(entry);
            return;
        }
    }
}

// Session lock held.
bool Session::NoControls() const noexcept {
    return m_controls.empty() && m_stopping == 0;
}

// With no control left: the exchange goes (when this module owns it), then the library's hold on
// itself, once no thread of its own runs.
void Session::ReleaseModule() noexcept {
    if (m_ownsExchange) {
        ReleaseActorsAndExchange();
    }
    m_hold.Drop();
}

void Session::ReleaseActorsAndExchange() noexcept {
    try {
        // The actors and their queues are let go while the exchange is still up.
        m_actors.clear();
        yom::Exchange::Shutdown();
    } catch (...) {
    }
}

// The process ends with controls open. Nothing of them is destroyed: other threads may still run
// them, and at the end of a Windows process the threads that held their locks are gone. Their
// connections close with the exchange (which at the end of a Windows process only the system
// closes), and their viewers are given to the reaper to end and their folders to go.
void Session::LeaveOpenControls() noexcept {
    if (m_ownsExchange && !yp::Thread::ProcessIsEnding()) {
        try {
            yom::Exchange::Shutdown();
        } catch (...) {
        }
    }
    for (auto& entry : m_controls) {
        entry.second.manager->EndViewerAtExit(kViewersAtTheEndMs);
    }
    // Kept where a leak check still finds them.
    static auto* const controls = new std::map<const lmlib::QuarnManager*, Control>();
    static auto* const actors = new std::map<std::uint32_t, yu::SmartPtr<Actor>>();
    controls->swap(m_controls);
    actors->swap(m_actors);
}

}  // namespace host

ctrlHandle QUARNIF_CALL ctrlStarted(void* cookie, void*, ctrlBool constructionFlag) {
    return host::Session::Instance().StartControl(cookie, constructionFlag != 0);
}

ctrlBool QUARNIF_CALL ctrlStopped(ctrlHandle handle) {
    return host::Session::Instance().StopControl(handle);
}
