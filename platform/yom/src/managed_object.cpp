/*
 * Gives objects their life on a message queue and delivers messages to them, wherever they live.
 * An object is either managed here, with a queue, an id and perhaps a parent, or a reference to an
 * object of another exchange, reached through m_remote. ManageSelf and ManageObject register it,
 * and the destructor undoes that. DeliverMessage puts a message on the local queue or sends it to
 * the peer; for a two-way call it then waits until the same message holds the answer. Lookups by
 * name go to the main exchange, if need be through such a two-way call.
 */
#include "yom/managed_object.h"

#include <algorithm>
#include <atomic>

#include "exchange_core.h"
#include "frame.h"
#include "handle_value.h"
#include "message_access.h"
#include "queue_core.h"
#include "serve.h"
#include "thread_context.h"
#include "value_codec.h"
#include "yom/error.h"
#include "yom/message_queue.h"
#include "yom/message_reader.h"
#include "yom/proxy_object.h"

namespace yom {

using detail::ExchangeCore;
using detail::MessageAccess;
using detail::PendingCall;
using detail::ThreadContext;

namespace {

// Counts objects from constructor to destructor, managed or not, references to remote objects
// included. Relaxed order is enough because no other data depends on the number.
std::atomic<std::size_t> g_liveObjects{0};

// Id 0 marks a one-way call, so it is never given out. After 4294967295 the counter wraps to 0,
// and the second fetch_add takes the next number instead.
std::uint32_t NextCallId() noexcept {
    static std::atomic<std::uint32_t> next{1};
    std::uint32_t id = next.fetch_add(1);
    return id != 0 ? id : next.fetch_add(1);
}

class CallDone : public detail::WaitCondition {
  public:
    CallDone(ThreadContext& context, PendingCall& call) : m_context(context), m_call(call) {}
    bool Met() override { return m_context.CallState(m_call) != PendingCall::State::Waiting; }

  private:
    ThreadContext& m_context;
    PendingCall& m_call;
};

// Registers a waiting call for the life of the scope.
class CallScope {
  public:
    CallScope(ThreadContext& context, PendingCall& call) : m_context(context), m_call(call) {
        m_context.PushCall(m_call);
    }
    // Runs on exceptions too, so the context keeps no pointer to a PendingCall whose stack frame
    // is gone.
    ~CallScope() { m_context.PopCall(m_call); }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

  private:
    ThreadContext& m_context;
    PendingCall& m_call;
};

// Turns a status that came back with the answer into an exception on the calling thread.
void ThrowForStatus(MessageStatus status) {
    switch (status) {
        case MessageStatus::Normal:
            return;
        case MessageStatus::BadTable:
            throw Error(ErrorKind::BadTable, "the peer answered: bad method table");
        case MessageStatus::BadTag:
            throw Error(ErrorKind::BadTag, "the peer answered: bad method tag");
        case MessageStatus::NoSuchObject:
            throw Error(ErrorKind::NoSuchObject, "the peer has no such object");
        case MessageStatus::HandlerFailed:
            throw Error(ErrorKind::HandlerFailed, "the peer's handler failed");
    }
}

void WaitForAnswer(ThreadContext& context, PendingCall& call, detail::Connection* connection) {
    CallDone done(context, call);
    detail::ServeUntil(context, connection, false, done);
    // Checked before the status: DeliverMessage set the status to Normal before sending, so a call
    // that got no answer could otherwise pass for a success.
    if (call.state == PendingCall::State::Failed) {
        throw Error(call.failure, call.failure == ErrorKind::NotActive
                                      ? "the exchange shut down during the call"
                                      : "the peer went away during the call");
    }
    ThrowForStatus(call.message->GetStatus());
}

}  // namespace

// Object id 0 means not registered. m_queue and m_remote both start as null, and the manage
// methods refuse an object that has m_remote, so they do not give a remote reference a queue.
ManagedObject::ManagedObject() noexcept
    : m_objectId(0),
      m_queue(nullptr),
      m_parent(nullptr),
      m_scope(0),
      m_remote(nullptr),
      m_remoteExchangeId(0),
      m_remoteObjectId(0) {
    g_liveObjects.fetch_add(1, std::memory_order_relaxed);
}

ManagedObject::~ManagedObject() {
    g_liveObjects.fetch_sub(1, std::memory_order_relaxed);
    // Repeats the hook's call, so an object that is destroyed without passing the hook also leaves
    // the table.
    Unregister();
    ReleaseChildren();
    if (m_queue != nullptr) {
        // A child whose parent let it go has no m_parent either, so RemoveRoot also gets objects
        // that were never added as roots.
        if (m_parent == nullptr) {
            detail::QueueCore::Of(*m_queue).RemoveRoot(this);
        }
        // Comes after RemoveRoot, since this may be the last reference to the queue.
        yu::ReleaseReference(m_queue, this);
    }
    if (m_remote != nullptr) {
        yu::ReleaseReference(m_remote, this);
    }
}

// This class has no interfaces of its own: -1 stands for no offset here and for no parent below,
// and GetBaseClass gives the empty symbol.
std::int16_t ManagedObject::BaseClassOffsetByName(const yu::Symbol&) const {
    return -1;
}

int ManagedObject::GetBaseClassCount() const {
    return 0;
}

int ManagedObject::GetBaseClassParent(int) const {
    return -1;
}

yu::Symbol ManagedObject::GetBaseClass(int) const {
    return yu::Symbol::EMPTY;
}

yu::Symbol ManagedObject::GetObjectClass() const {
    return yu::Symbol("yom::ManagedObject");
}

void ManagedObject::HandleMessage(const MessagePtr&) {}

void ManagedObject::HandleTimeoutEvent(std::int64_t) {}

void ManagedObject::HandleOnIdleEvent() {}

// Called last by ManageSelf and ManageObject, so an override already finds the queue, the id and
// the scope set.
void ManagedObject::OnManage() {}

// Unregisters here and does not leave it to ~ManagedObject: when that runs, the derived parts are
// already destroyed, while the table would still list the object.
bool ManagedObject::ZeroReferenceCountHook() {
    Unregister();
    return true;
}

// Leaves m_objectId as it is, so the hook and the destructor both pass the same id to
// UnregisterObject.
void ManagedObject::Unregister() noexcept {
    if (m_objectId != 0) {
        ExchangeCore::Instance().UnregisterObject(m_objectId);
    }
}

void ManagedObject::ReleaseChildren() noexcept {
    std::vector<yu::SmartPtr<ManagedObject>> children;
    // Moves the list away first, so m_children is already empty while children are destroyed. The
    // handles are released when the local vector ends, after each child has lost its pointer to
    // this parent; a child held elsewhere lives on without a dangling m_parent.
    children.swap(m_children);
    for (auto& child : children) {
        child->m_parent = nullptr;
    }
}

// Makes this a root object of the queue. Returns false and changes nothing for a null queue, an
// object that is already managed or a reference to a remote one.
bool ManagedObject::ManageSelf(MessageQueue* queue, const yu::Symbol& name, int scope) {
    if (queue == nullptr || IsManaged() || m_remote != nullptr) {
        return false;
    }
    queue->AddReference(this);
    m_queue = queue;
    m_name = name;
    m_scope = scope;
    // The queue, name and scope are set before this, because other threads can find the object by
    // its id from here on.
    m_objectId = ExchangeCore::Instance().RegisterObject(this);
    detail::QueueCore::Of(*queue).AddRoot(this);
    OnManage();
    return true;
}

// Puts child on this object's queue, with the same scope, and holds a counted handle on it. This
// object must be managed and child must not be, which also rules out an object as its own child.
bool ManagedObject::ManageObject(ManagedObject* child) {
    if (child == nullptr || !IsManaged() || child->IsManaged() || child->m_remote != nullptr) {
        return false;
    }
    // Each object holds its own reference to the queue, under its own name as holder; the
    // destructor releases it with the same holder.
    m_queue->AddReference(child);
    child->m_queue = m_queue;
    child->m_parent = this;
    child->m_scope = m_scope;
    child->m_objectId = ExchangeCore::Instance().RegisterObject(child);
    m_children.emplace_back(child);
    child->OnManage();
    return true;
}

bool ManagedObject::ReleaseObject(ManagedObject* child) {
    const auto found = std::find_if(
        m_children.begin(), m_children.end(),
        [child](const yu::SmartPtr<ManagedObject>& held) { return held.get() == child; });
    if (child == nullptr || found == m_children.end()) {
        return false;
    }
    // Taken out before the erase, so that a last reference goes at the end of the function, when
    // the list is consistent again. If others still hold the child, it stays managed: its queue
    // and id are not touched.
    yu::SmartPtr<ManagedObject> released = std::move(*found);
    m_children.erase(found);
    released->m_parent = nullptr;
    return true;
}

std::int64_t ManagedObject::AddSingleShotTimeout(std::int32_t delayMs) {
    if (!IsManaged()) {
        throw Error(ErrorKind::Misuse, "a time-out needs a managed object");
    }
    return detail::QueueCore::Of(*m_queue).AddTimeout(yu::SmartPtr<ManagedObject>(this), delayMs);
}

// Does nothing on an object without a queue, where AddSingleShotTimeout throws.
void ManagedObject::CancelTimeouts() {
    if (m_queue != nullptr) {
        detail::QueueCore::Of(*m_queue).CancelTimeouts(*this);
    }
}

yu::SmartPtr<ManagedObject> ManagedObject::GetDistinguishedObject(const yu::Symbol& className,
                                                                  const yu::Symbol& objectName,
                                                                  int) {
    ExchangeCore& core = ExchangeCore::Instance();
    if (!core.IsActive()) {
        return nullptr;
    }
    detail::HandleValue handle;
    // The main exchange holds the names, so it looks them up directly; any other exchange sends a
    // kLookup call to the main exchange's own object and waits.
    if (core.IsMain()) {
        if (!core.Lookup(className, objectName, handle)) {
            return nullptr;
        }
        return core.Resolve(handle, className);
    }
    yu::SmartPtr<detail::Connection> main =
        core.ConnectionToExchange(detail::frame::kMainExchangeId);
    if (!main) {
        return nullptr;
    }
    yu::SmartPtr<ManagedObject> service =
        core.MakeReference(*main, detail::frame::kMainExchangeId, detail::frame::kExchangeObject,
                           yu::Symbol::EMPTY, 0);
    MessageWriter writer = service->StartNewMessage(detail::frame::kLookup);
    writer.PushStringValue(className);
    writer.PushStringValue(objectName);
    writer.MarkNeedsReplyFlag();
    MessagePtr message = writer.FinaliseMessage();
    service->DeliverMessage(message);
    // The call has put the reply's values into the same message, so reading starts again at 0.
    std::size_t position = 0;
    if (!detail::ReadHandle(message->Data(), message->Size(), position, handle)) {
        return nullptr;
    }
    return core.Resolve(handle, className);
}

std::vector<yu::SmartPtr<ManagedObject>> ManagedObject::GetDistinguishedObjects(
    const yu::Symbol& className, const yu::Symbol& objectName) {
    ExchangeCore& core = ExchangeCore::Instance();
    std::vector<yu::SmartPtr<ManagedObject>> objects;
    // Only the main exchange can list all matches; elsewhere the result has one object at most.
    if (!core.IsMain()) {
        if (auto object = GetDistinguishedObject(className, objectName, 0)) {
            objects.push_back(std::move(object));
        }
        return objects;
    }
    std::vector<detail::HandleValue> handles;
    core.LookupAll(className, objectName, handles);
    for (const auto& handle : handles) {
        if (auto object = core.Resolve(handle, className)) {
            objects.push_back(std::move(object));
        }
    }
    return objects;
}

// The pair is exchange id and object id, both taken as unsigned: -1 becomes 4294967295. Null comes
// back for object 0, the null handle, and for an exchange without a connection. For a remote
// object this does not ask the peer whether it exists; a two-way call can later fail with
// NoSuchObject.
yu::SmartPtr<ManagedObject> ManagedObject::GetObjectByIdentity(std::int32_t first,
                                                               std::int32_t second) {
    ExchangeCore& core = ExchangeCore::Instance();
    auto exchange = static_cast<std::uint32_t>(first);
    auto object = static_cast<std::uint32_t>(second);
    if (object == 0) {
        return nullptr;
    }
    if (exchange == core.ExchangeId()) {
        return core.FindObject(object);
    }
    yu::SmartPtr<detail::Connection> connection = core.ConnectionToExchange(exchange);
    if (!connection) {
        return nullptr;
    }
    return core.MakeReference(*connection, exchange, object, yu::Symbol::EMPTY, 0);
}

MessageWriter ManagedObject::StartNewMessage(std::uint16_t methodNumber) {
    MessageWriter writer;
    writer.m_message = new Message();
    MessageAccess::SetMethod(*writer.m_message, 0, methodNumber);
    return writer;
}

// Returns at once for a one-way message, and only after the answer for a two-way one, whose
// failures arrive here as Error.
void ManagedObject::DeliverMessage(const MessagePtr& message) {
    if (!message) {
        throw Error(ErrorKind::Misuse, "no message to deliver");
    }
    bool twoWay = message->GetNeedsReplyFlag();
    // Clears the status that an earlier delivery of the same message may have left.
    MessageAccess::SetStatus(*message, MessageStatus::Normal);
    if (m_remote != nullptr) {
        ExchangeCore& core = ExchangeCore::Instance();
        if (!m_remote->IsOpen()) {
            throw Error(ErrorKind::ConnectionLost, "the peer of this object is gone");
        }
        if (!twoWay) {
            // Call id 0 makes it one-way, and false lets it wait to be sent in a batch, so success
            // here does not mean that the peer has received it.
            if (!core.SendCall(*m_remote, m_remoteObjectId, *message, 0, 0, false, nullptr)) {
                throw Error(ErrorKind::ConnectionLost, "the peer of this object is gone");
            }
            return;
        }
        ThreadContext& context = ThreadContext::Current();
        PendingCall call{NextCallId(), m_remote, message.get(), PendingCall::State::Waiting,
                         ErrorKind::ConnectionLost};
        // Registered before sending, because another thread may read the reply before SendCall
        // returns.
        CallScope scope(context, call);
        // The context id travels with the call and comes back in the reply, which leads the answer
        // to this waiting thread. True sends at once, as the caller can't go on without the
        // answer.
        if (!core.SendCall(*m_remote, m_remoteObjectId, *message, call.callId, context.Id(), true,
                           &call.frameEnd)) {
            throw Error(ErrorKind::ConnectionLost, "the peer of this object is gone");
        }
        WaitForAnswer(context, call, m_remote);
        return;
    }
    if (!IsManaged()) {
        throw Error(ErrorKind::Misuse, "a message to an object that is not managed");
    }
    detail::QueueCore& queue = detail::QueueCore::Of(*m_queue);
    if (!twoWay) {
        queue.PushMessage(message, yu::SmartPtr<ManagedObject>(this));
        return;
    }
    ThreadContext& context = ThreadContext::Current();
    PendingCall call{NextCallId(), nullptr, message.get(), PendingCall::State::Waiting,
                     ErrorKind::ConnectionLost};
    CallScope scope(context, call);
    // Set before the push, since the queue's thread may handle the message right after it. The
    // null connection marks a caller in this process.
    MessageAccess::SetOrigin(*message, nullptr, call.callId, context.Id());
    queue.PushMessage(message, yu::SmartPtr<ManagedObject>(this));
    WaitForAnswer(context, call, nullptr);
}

std::uint32_t ManagedObject::GetPeerProcessId() {
    if (m_remote == nullptr) {
        return 0;
    }
    return ExchangeCore::Instance().PeerProcessOf(*m_remote);
}

std::size_t ManagedObject::LiveObjects() noexcept {
    return g_liveObjects.load(std::memory_order_relaxed);
}

// For a remote object this is its owner's exchange, not the local one; 0 means neither remote nor
// managed.
std::uint32_t ManagedObject::GetExchangeId() const noexcept {
    if (m_remote != nullptr) {
        return m_remoteExchangeId;
    }
    return IsManaged() ? ExchangeCore::Instance().ExchangeId() : 0;
}

}  // namespace yom
