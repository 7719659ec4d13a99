#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "echo_protocol.h"
#include "yom/managed_object.h"
#include "yom/message_queue.h"
#include "yom/message_writer.h"
#include "yom/observer.h"
#include "yp/process.h"
#include "yu/smart_ptr.h"

namespace yomtest {

// A managed object of the host that names an interface.
class HostObject : public yom::ManagedObject {
  public:
    explicit HostObject(const char* name) : m_name(name) {}
    yu::Symbol GetBaseClass(int index) const override {
        return index == 0 ? m_name : yu::Symbol::EMPTY;
    }
    void HandleMessage(const yom::MessagePtr&) override { ++messages; }
    std::atomic<int> messages{0};

  private:
    yu::Symbol m_name;
};

// "test::Callback": answers Ping with true and notes the threads it ran on.
class Callback : public yom::ManagedObject {
  public:
    Callback() : m_thread(std::this_thread::get_id()) {}
    yu::Symbol GetBaseClass(int index) const override {
        return index == 0 ? yu::Symbol(kCallbackInterface) : yu::Symbol::EMPTY;
    }
    void HandleMessage(const yom::MessagePtr& message) override;

    std::atomic<int> pings{0};
    std::atomic<int> foreignThreadPings{0};

  private:
    std::thread::id m_thread;
};

// A Callback that ends its queue's message loop on its first Ping, or on a time-out armed by the
// test (so that a Ping that never comes cannot hang it).
class LoopEndingCallback : public Callback {
  public:
    explicit LoopEndingCallback(yom::MessageQueue& queue) : m_queue(queue) {}
    void HandleMessage(const yom::MessagePtr& message) override {
        Callback::HandleMessage(message);
        m_queue.StopMessageLoop();
    }
    void HandleTimeoutEvent(std::int64_t) override { m_queue.StopMessageLoop(); }

  private:
    yom::MessageQueue& m_queue;
};

// Records the notifications that reach it as text ("kind" or "kind:name:type"), and keeps
// their messages. With failFirst its handler throws after recording the first one.
class RecordingObserver : public yom::Observer {
  public:
    explicit RecordingObserver(bool failFirst = false) : m_failFirst(failFirst) {}
    void HandleNotification(const yom::MessagePtr& message) override;
    // The kept messages, read again now.
    std::vector<std::string> KeptNotices() const;

    std::vector<std::string> notices;
    std::vector<yom::MessagePtr> kept;

  private:
    bool m_failFirst;
};

// The calling thread's queue with a root and a callback object, for the length of a test.
struct ThreadHost {
    ThreadHost();
    ~ThreadHost();
    yu::SmartPtr<yom::MessageQueue> queue;
    yu::SmartPtr<HostObject> root;
    yu::SmartPtr<Callback> callback;
};

// The process's exchange and the factories of the test interfaces (set up once).
void EnsureMainExchange();
// The factory of "test::Echo" that EnsureMainExchange registers.
TableFactory& EchoFactory();

// A peer process serving "test::Echo" under a name.
class PeerProcess {
  public:
    PeerProcess() = default;
    ~PeerProcess();
    // Starts the peer and returns its echo object, found through the directory.
    yu::SmartPtr<yom::ManagedObject> Start(yom::ManagedObject& context, const std::string& name);
    // Starts the peer with arguments after -port (raw_client.h for -raw) without waiting.
    bool Launch(const std::vector<std::string>& arguments);
    // The peer's exit code once it ended, within timeoutMs; -1 when it runs on.
    int Finish(int timeoutMs);
    // Runs the peer in one raw case to its end and returns its exit code.
    int RunRaw(const std::string& rawCase, const std::string& name = "raw");
    bool Kill() { return m_process.Kill(); }
    std::uint32_t Id() const { return m_process.GetProcId(); }

  private:
    yp::Process m_process;
};

// The "test::Echo" object that a peer published under name, once it has (null after 20 s).
yu::SmartPtr<yom::ManagedObject> AwaitPublished(yom::ManagedObject& context,
                                                const std::string& name);

#ifdef __linux__
// How many descriptors this process has open.
std::size_t OpenDescriptors();
#endif

// Path of the peer executable, beside the test executable.
std::string PeerPath();

// Starts a call: rebinding hostTag through the proxy.
yom::MessageWriter StartCall(yom::ManagedObject& target, int hostTag);
// Finishes, delivers and returns a call.
yom::MessagePtr Deliver(yom::ManagedObject& target, yom::MessageWriter& writer, bool twoWay);

}  // namespace yomtest
