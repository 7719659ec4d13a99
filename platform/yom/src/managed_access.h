/*
 * Gives the library's own code static access to a managed object's private queue, remote
 * connection and children. The pointers returned are borrowed, and BindRemote is the one function
 * here that changes who is referenced.
 */
#pragma once

#include "connection.h"
#include "yom/managed_object.h"
#include "yom/message_queue.h"

namespace yom::detail {

// The library's own access to a managed object's management and remote address.
struct ManagedAccess {
    static MessageQueue* Queue(const ManagedObject& object) noexcept { return object.m_queue; }
    static Connection* Remote(const ManagedObject& object) noexcept { return object.m_remote; }
    static std::uint32_t RemoteObject(const ManagedObject& object) noexcept {
        return object.m_remoteObjectId;
    }
    static void BindRemote(ManagedObject& object, Connection& connection, std::uint32_t exchange,
                           std::uint32_t objectId) noexcept {
        // The new reference is taken before the old one is released, so binding again to the same
        // connection cannot drop its last reference.
        connection.AddReference(&object);
        if (object.m_remote != nullptr) {
            yu::ReleaseReference(object.m_remote, &object);
        }
        object.m_remote = &connection;
        object.m_remoteExchangeId = exchange;
        object.m_remoteObjectId = objectId;
    }
    static void ReleaseChildren(ManagedObject& object) noexcept { object.ReleaseChildren(); }
};

}  // namespace yom::detail
