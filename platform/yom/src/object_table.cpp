#include "object_table.h"

#include "exchange_core.h"
#include "factory_lookup.h"
#include "managed_access.h"
#include "yom/proxy_object.h"

namespace yom::detail {

ObjectTable& ObjectTable::Instance() {
    static ObjectTable* const table = new ObjectTable();  // outlives every object
    return *table;
}

std::uint32_t ObjectTable::Register(ManagedObject* object) {
    std::lock_guard<std::mutex> lock(m_lock);
    std::uint32_t id = m_nextId++;
    if (m_nextId == 0) {
        m_nextId = 1;
    }
    m_objects[id] = object;
    return id;
}

void ObjectTable::Unregister(std::uint32_t id) noexcept {
    std::lock_guard<std::mutex> lock(m_lock);
    m_objects.erase(id);
}

yu::SmartPtr<ManagedObject> ObjectTable::Find(std::uint32_t id) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_objects.find(id);
    if (found == m_objects.end() || found->second->GetReferenceCount() == 0) {
        return nullptr;
    }
    return found->second;
}

yu::SmartPtr<ManagedObject> ObjectTable::Resolve(const HandleValue& handle,
                                                 const yu::Symbol& expectedInterface) {
    if (handle.object == 0) {
        return nullptr;
    }
    ExchangeCore& core = ExchangeCore::Instance();
    if (handle.exchange == core.ExchangeId()) {
        return Find(handle.object);
    }
    yu::SmartPtr<Connection> connection = core.ConnectionToExchange(handle.exchange);
    if (!connection) {
        return nullptr;
    }
    const yu::Symbol& name =
        handle.interfaceName.empty() ? expectedInterface : handle.interfaceName;
    return MakeReference(*connection, handle.exchange, handle.object, name, handle.offset);
}

yu::SmartPtr<ManagedObject> ObjectTable::MakeReference(Connection& connection,
                                                       std::uint32_t exchangeId,
                                                       std::uint32_t objectId,
                                                       const yu::Symbol& interfaceName,
                                                       std::int16_t offset) {
    ProxyObject* proxy = nullptr;
    if (interfaceName.empty()) {
        proxy = new ProxyObject(offset, nullptr);
    } else {
        ProxyFactory* factory = FactoryOf(interfaceName);
        proxy = factory != nullptr ? factory->CreateProxy(offset, connection.Host()) : nullptr;
    }
    if (proxy == nullptr) {
        return nullptr;
    }
    yu::SmartPtr<ManagedObject> reference(proxy);
    ManagedAccess::BindRemote(*proxy, connection, exchangeId, objectId);
    return reference;
}

}  // namespace yom::detail
