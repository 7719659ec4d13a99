#include "host/module/session.h"

#include <string>
#include <utility>

#include "host/facade/quarn_manager.h"
#include "quarnif.h"
#include "session/events/exception_safe_queue.h"
#include "yom/exchange.h"
#include "yom/managed_object.h"
#include "yp/environment.h"
#include "yp/thread.h"
#include "yp/trace_controller.h"
#include "yp/tracer.h"

namespace host {

namespace {

const yp::LMTracer kTracer("quarnif", "Plugin");

}  // namespace

// The managed object of one host thread: its queue serves the thread's controls on the thread's
// Windows message loop. It ignores messages sent to itself.
class Actor : public yom::ManagedObject {
  public:
    // The flag reaches the queue's constructor, which ignores it.
    Actor(std::uint32_t threadId, bool constructionFlag)
        : m_queue(new lmplugin::ExceptionSafeQueue(constructionFlag)), m_name("QuarnIf") {
        m_name += "_" + std::to_string(threadId);
        kTracer("Create actor %s\n", m_name.c_str());
        ManageSelf(m_queue.get(), yu::Symbol(m_name), 1);
    }

    ~Actor() override { kTracer("Destroy actor %s\n", m_name.c_str()); }

    void HandleMessage(const yom::MessagePtr&) override {}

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
    m_actors.clear();
}

lmlib::QuarnManager* Session::StartControl(void* cookie, bool constructionFlag) {
    kTracer("StartControl\n");
    const Lock lock(*this);
    if (m_controls.empty()) {
        m_hold.Take();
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
            manager = CreateManager(*actor, threadId, cookie, constructionFlag);
        }
    }
    if (manager != nullptr) {
        return manager;
    }
    if (m_controls.empty()) {
        ReleaseModule();
    }
    return nullptr;
}

// The trace switch is read at the first start of the process; the exchange is set up at every
// start that finds no live control.
void Session::ConfigureProcess() {
    if (!m_traceConfigured) {
        m_traceConfigured = true;
        const std::string trace = yp::Environment::Get("QUARNIF_TRACE");
        if (!trace.empty()) {
            yp::LMTraceController::Instance().Configure(trace, true);
        }
    }
    m_ownsExchange = yom::Exchange::ConfigureAsMainExchange(0);
}

yu::SmartPtr<Actor> Session::FindOrCreateActor(std::uint32_t threadId, bool constructionFlag) {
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

lmlib::QuarnManager* Session::CreateManager(Actor& actor, std::uint32_t threadId, void* cookie,
                                            bool constructionFlag) {
    yu::SmartPtr<lmlib::QuarnManager> manager;
    try {
        manager = yu::SmartPtr<lmlib::QuarnManager>(new lmlib::QuarnManager(constructionFlag));
    } catch (...) {
        return nullptr;
    }
    try {
        ++actor.m_managerCount;
        actor.ManageObject(manager.get());
        manager->Start(cookie);
    } catch (...) {
        if (actor.m_managerCount > 0 && --actor.m_managerCount == 0) {
            m_actors.erase(threadId);
        }
        return nullptr;
    }
    m_controls.emplace(manager.get(), manager);
    return manager.get();
}

bool Session::StopControl(lmlib::QuarnManager* handle) {
    kTracer("StopControl\n");
    if (handle == nullptr) {
        return false;
    }
    const Lock lock(*this);
    const auto control = m_controls.find(handle);
    if (control == m_controls.end()) {
        return false;
    }
    yu::SmartPtr<lmlib::QuarnManager> manager = std::move(control->second);
    m_controls.erase(control);

    yu::SmartPtr<Actor> actor;
    const auto entry = m_actors.find(yp::Thread::GetCurrentThreadId());
    if (entry != m_actors.end() && entry->second) {
        actor = entry->second;
        if (actor->m_managerCount > 0 && --actor->m_managerCount == 0 && m_ownsExchange) {
            m_actors.erase(entry);
        }
    }
    bool stopped = false;
    try {
        manager->Stop();
        stopped = true;
    } catch (...) {
    }
    try {
        manager = yu::SmartPtr<lmlib::QuarnManager>();
    } catch (...) {
    }
    try {
        actor = yu::SmartPtr<Actor>();
    } catch (...) {
    }
    if (m_controls.empty()) {
        ReleaseModule();
    }
    return stopped;
}

bool Session::IsLiveControl(const lmlib::QuarnManager* handle) const {
    const Lock lock(*this);
    return handle != nullptr && m_controls.count(handle) != 0;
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
        m_actors.clear();
        yom::Exchange::Shutdown();
    } catch (...) {
    }
}

}  // namespace host

ctrlHandle QUARNIF_CALL ctrlStarted(void* cookie, void*, ctrlBool constructionFlag) {
    return host::Session::Instance().StartControl(cookie, constructionFlag != 0);
}

ctrlBool QUARNIF_CALL ctrlStopped(ctrlHandle handle) {
    return host::Session::Instance().StopControl(handle);
}
