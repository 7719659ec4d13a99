#include "host_fixture.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include <gtest/gtest.h>

#include "yom/directory.h"
#include "yom/error.h"
#include "yom/exchange.h"
#include "yom/message_reader.h"
#include "yom/proxy_factory_map.h"
#include "yom/proxy_object.h"

namespace yomtest {

void Callback::HandleMessage(const yom::MessagePtr& message) {
    yom::MessageReader reader(message);
    std::int32_t value;
    // The tag is tested first, so the argument is read for a Ping alone. Its value is not used; a
    // Ping without one is refused like a wrong tag.
    if (message->GetMethodTag() != kPingTag || !reader.GetInt32Value(value)) {
        yom::PrepMessageForReturnBadTag(message);
        return;
    }
    ++pings;
    // m_thread is the thread that constructed this object, so a Callback must be made on the
    // thread meant to serve it.
    if (std::this_thread::get_id() != m_thread) {
        ++foreignThreadPings;
    }
    yom::MessageWriter reply;
    reply.StartMessageReply(message);
    reply.PushBooleanValue(true);
}

namespace {

std::string NoticeText(const yom::MessagePtr& message) {
    yom::MessageReader reader(message);
    char kind = 0;
    if (!reader.GetCharValue(kind)) {
        return "?";
    }
    // The kind is a small number, not a letter: kind 2 with name "a" and type 0 gives "2:a:0". If
    // the name or the type is absent, the kind stands alone.
    std::string notice(1, static_cast<char>('0' + kind));
    yu::Symbol name;
    std::int32_t type;
    if (reader.GetStringValue(name) && reader.GetInt32Value(type)) {
        notice += ":" + name.str() + ":" + std::to_string(type);
    }
    return notice;
}

}  // namespace

void RecordingObserver::HandleNotification(const yom::MessagePtr& message) {
    notices.push_back(NoticeText(message));
    kept.push_back(message);
    // Tested after both lists have grown, so the failing notification is recorded too. A test that
    // clears notices makes the next one throw again.
    if (m_failFirst && notices.size() == 1) {
        throw std::runtime_error("the first notification fails");
    }
}

std::vector<std::string> RecordingObserver::KeptNotices() const {
    std::vector<std::string> texts;
    for (const yom::MessagePtr& message : kept) {
        // Decoded afresh from the message, so a difference from notices shows that its content
        // changed after the handler returned.
        texts.push_back(NoticeText(message));
    }
    return texts;
}

ThreadHost::ThreadHost()
    : queue(new yom::MessageQueue()), root(new HostObject("test::Root")), callback(new Callback()) {
    root->ManageSelf(queue.get(), "host", 1);
    root->ManageObject(callback.get());
}

ThreadHost::~ThreadHost() {
    // Runs while all three members still hold their objects; they are released afterwards,
    // callback first and queue last.
    queue->ForwardShutdownToHandler(*root);
}

TableFactory& EchoFactory() {
    static TableFactory echo(kEchoInterface, HostEchoTable());
    return echo;
}

void EnsureMainExchange() {
    static std::once_flag once;
    std::call_once(once, [] {
        static TableFactory callback(kCallbackInterface, CallbackTable());
        yom::ProxyFactoryMap::Instance().RegisterFactory(&EchoFactory());
        yom::ProxyFactoryMap::Instance().RegisterFactory(&callback);
    });
    if (!yom::Exchange::ExchangeIsActive()) {
        ASSERT_TRUE(yom::Exchange::ConfigureAsMainExchange(0));
    }
}

#ifdef __linux__
std::size_t OpenDescriptors() {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        static_cast<void>(entry);
        ++count;
    }
    return count;
}
#endif

std::string PeerPath() {
    // The argument list is filled by InitGoogleTest, which must have run. "out/tests" gives "out/"
    // plus the peer's name; without a slash the bare name is returned.
    std::string self = testing::internal::GetArgvs().front();
    std::size_t slash = self.find_last_of("/\\");
    std::string directory = slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
    return directory + YOM_TEST_PEER_NAME;
}

PeerProcess::~PeerProcess() {
    // Also ends the peer when a failed ASSERT leaves the test early.
    m_process.Kill();
}

yu::SmartPtr<yom::ManagedObject> PeerProcess::Start(yom::ManagedObject& context,
                                                    const std::string& name) {
    return Launch({"-name", name}) ? AwaitPublished(context, name) : nullptr;
}

yu::SmartPtr<yom::ManagedObject> AwaitPublished(yom::ManagedObject& context,
                                                const std::string& name) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        yu::SmartPtr<yom::ManagedObject> echo =
            context.GetDistinguishedObject(kEchoInterface, name.c_str(), 0);
        if (echo) {
            return echo;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

bool PeerProcess::Launch(const std::vector<std::string>& arguments) {
    // Must precede Run, as the child may connect as soon as it starts.
    yom::Exchange::AdmitChild(m_process);
    std::vector<std::string> all{"-port", yom::Directory::Instance().GetPort().str()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return m_process.Run(PeerPath(), all, nullptr, false, false, false);
}

int PeerProcess::Finish(int timeoutMs) {
    return m_process.WaitForExit(timeoutMs) ? m_process.GetExitCode() : -1;
}

int PeerProcess::RunRaw(const std::string& rawCase, const std::string& name) {
    // A launch that fails and a peer still running after 60 s both give -1, so a test that expects
    // 0 fails in either case.
    return Launch({"-raw", rawCase, "-name", name}) ? Finish(60000) : -1;
}

yom::MessageWriter StartCall(yom::ManagedObject& target, int hostTag) {
    // A proxy translates the tag to its peer's number, kSleep from 8 to 18; an object of this
    // process takes the host's tag as it is.
    auto* proxy = dynamic_cast<yom::ProxyObject*>(&target);
    return target.StartNewMessage(proxy != nullptr ? proxy->Rebind(hostTag)
                                                   : static_cast<std::uint16_t>(hostTag));
}

// The reply flag has to be set before the message is finalised. After a two-way call the caller
// reads the status and the reply from the returned message; a yom::Error thrown by the delivery
// passes through to the test.
yom::MessagePtr Deliver(yom::ManagedObject& target, yom::MessageWriter& writer, bool twoWay) {
    if (twoWay) {
        writer.MarkNeedsReplyFlag();
    } else {
        writer.ClearNeedsReplyFlag();
    }
    yom::MessagePtr message = writer.FinaliseMessage();
    target.DeliverMessage(message);
    return message;
}

}  // namespace yomtest
