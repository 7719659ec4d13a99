#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "connection.h"
#include "handle_value.h"
#include "yom/managed_object.h"
#include "yu/smart_ptr.h"
#include "yu/symbol.h"

namespace yom::detail {

// This process's managed objects by id, and what the handles read from the wire name: an object
// of this process, or a proxy of a remote one made by the factory registered for its interface.
// Never destroyed, so that objects that go at process exit still find it.
class ObjectTable {
  public:
    static ObjectTable& Instance();

    std::uint32_t Register(ManagedObject* object);
    void Unregister(std::uint32_t id) noexcept;
    // The object with the id; null when there is none or it is going.
    yu::SmartPtr<ManagedObject> Find(std::uint32_t id);

    // The object that handle names, as a proxy of expectedInterface when the handle names none;
    // null for a null handle, an unknown exchange or interface.
    yu::SmartPtr<ManagedObject> Resolve(const HandleValue& handle,
                                        const yu::Symbol& expectedInterface);
    // A new proxy of a remote object reached through connection (a plain reference for an empty
    // interface name), or null when no factory makes one.
    yu::SmartPtr<ManagedObject> MakeReference(Connection& connection, std::uint32_t exchangeId,
                                              std::uint32_t objectId,
                                              const yu::Symbol& interfaceName, std::int16_t offset);

  private:
    ObjectTable() = default;
    ~ObjectTable() = delete;

    std::mutex m_lock;
    std::unordered_map<std::uint32_t, ManagedObject*> m_objects;
    std::uint32_t m_nextId = 1;
};

}  // namespace yom::detail
