#pragma once

#include <cstdint>
#include <vector>

#include "yom/api.h"
#include "yom/message.h"
#include "yom/message_writer.h"
#include "yu/ref_counted.h"
#include "yu/smart_ptr.h"
#include "yu/symbol.h"

namespace yom {

class MessageQueue;
class ProxyObject;

namespace detail {
class Connection;
struct ManagedAccess;
}  // namespace detail

// An object of the messaging library: served by one queue on one thread once it is managed, and
// then addressable by peers as (exchange, object id). A root is managed by ManageSelf with its
// queue; its children by ManageObject, which holds a counted reference on each child until the
// parent releases it (ReleaseObject) or is destroyed. Messages, time-outs and replies for a
// managed object arrive on the thread of its queue.
class YOM_API ManagedObject : public virtual yu::RefCounted {
  public:
    ManagedObject() noexcept;
    ~ManagedObject() override;
    ManagedObject(const ManagedObject&) = delete;
    ManagedObject& operator=(const ManagedObject&) = delete;

    // Position of the named interface in the object's list of interfaces, or -1.
    virtual std::int16_t BaseClassOffsetByName(const yu::Symbol& name) const;
    virtual int GetBaseClassCount() const;
    virtual int GetBaseClassParent(int index) const;
    // Interface name at a position; position 0 is the most derived interface, which handles name.
    virtual yu::Symbol GetBaseClass(int index) const;
    virtual yu::Symbol GetObjectClass() const;
    // An incoming message; the default ignores it (a two-way caller gets an empty reply).
    virtual void HandleMessage(const MessagePtr& message);
    // A time-out armed by AddSingleShotTimeout; timeoutId is the value that it returned.
    virtual void HandleTimeoutEvent(std::int64_t timeoutId);
    virtual void HandleOnIdleEvent();
    // Runs inside ManageSelf or ManageObject, once the object is managed.
    virtual void OnManage();

    // Unregisters the object from the exchange before its last reference goes.
    bool ZeroReferenceCountHook() override;

    // Makes this object a root served by queue (which must belong to the calling thread). name
    // names the root; scope is recorded (every managed object is reachable by peers). False when
    // already managed or queue is null.
    bool ManageSelf(MessageQueue* queue, const yu::Symbol& name, int scope);
    // Makes child a managed child of this managed object, served by the same queue. False when
    // child is null, this object is not managed, or child is already managed.
    bool ManageObject(ManagedObject* child);
    // Gives up this object's reference on one of its managed children, which may destroy it; a
    // child that others still hold stays served by the queue. False when child is not a managed
    // child of this object.
    bool ReleaseObject(ManagedObject* child);
    bool IsManaged() const noexcept { return m_objectId != 0; }

    // Arms one HandleTimeoutEvent after delayMs milliseconds (0: the next turn of the queue), on
    // the queue's thread. Returns the id passed to HandleTimeoutEvent. Needs a managed object.
    std::int64_t AddSingleShotTimeout(std::int32_t delayMs);
    // Drops every time-out armed for this object that has not run yet: none of them runs. Each
    // held a reference on the object, so the caller holds one of its own. Any thread.
    void CancelTimeouts();

    // The object that a peer (or this process) published under (className, objectName), as a
    // proxy made by the factory of its interface, or null. Does not wait for it to appear.
    yu::SmartPtr<ManagedObject> GetDistinguishedObject(const yu::Symbol& className,
                                                       const yu::Symbol& objectName, int flags);
    // Every object published under the name: the one that GetDistinguishedObject gives first,
    // then those that other peers published under it later, in order (on a peer, the first
    // alone). For a caller that takes an object only from a given process (GetPeerProcessId).
    std::vector<yu::SmartPtr<ManagedObject>> GetDistinguishedObjects(const yu::Symbol& className,
                                                                     const yu::Symbol& objectName);
    // A reference through which messages reach the object with the two identity values of an
    // Observer (Observer::GetIdentity), for sending it notifications.
    yu::SmartPtr<ManagedObject> GetObjectByIdentity(std::int32_t first, std::int32_t second);

    // A writer for a new message to this object (for a proxy, to its remote object), carrying the
    // method number methodNumber (what ProxyObject::Rebind returned).
    MessageWriter StartNewMessage(std::uint16_t methodNumber);
    // Sends the message. One-way: returns at once. Two-way: returns when the reply stands in the
    // message; meanwhile serves the calling thread's queue (incoming calls, time-outs). Throws
    // yom::Error when the peer is gone, the exchange shuts down, or the answer is an error.
    void DeliverMessage(const MessagePtr& message);

    // The id of the process behind a proxy, as the system names it, never as the peer says: 0
    // for an object of this process or when it cannot be told. On Windows the main exchange's
    // first question about a peer asks the peer for a proof and waits up to 2 s for it, without
    // serving the calling thread's queue (see the README).
    std::uint32_t GetPeerProcessId();

    // Identity of a managed object: its exchange and object ids (0 when not managed).
    std::uint32_t GetExchangeId() const noexcept;
    std::uint32_t GetObjectId() const noexcept { return m_objectId; }

    // Managed objects and proxies alive in the process (constructed and not yet destroyed).
    static std::size_t LiveObjects() noexcept;

  private:
    friend struct detail::ManagedAccess;
    friend class ProxyObject;

    void Unregister() noexcept;
    void ReleaseChildren() noexcept;

    std::uint32_t m_objectId;
    MessageQueue* m_queue;
    ManagedObject* m_parent;
    yu::Symbol m_name;
    int m_scope;
    std::vector<yu::SmartPtr<ManagedObject>> m_children;
    // Set for a reference to a remote object (a proxy): where its messages go.
    detail::Connection* m_remote;
    std::uint32_t m_remoteExchangeId;
    std::uint32_t m_remoteObjectId;
};

}  // namespace yom
