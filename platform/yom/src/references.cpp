// Handles read from the wire: this exchange's own objects, or proxies of remote ones made by the
// factory registered for their interface.
#include "exchange_core.h"
#include "factory_lookup.h"
#include "managed_access.h"
#include "yom/proxy_object.h"

namespace yom::detail {

// Turns a handle into a local reference. Object 0 gives null, this exchange's own id leads to the
// real object, and other ids need a connection to their exchange, or the result is null.
yu::SmartPtr<ManagedObject> ExchangeCore::Resolve(const HandleValue& handle,
                                                  const yu::Symbol& expectedInterface) {
    if (handle.object == 0) {
        return nullptr;
    }
    if (handle.exchange == ExchangeId()) {
        return FindObject(handle.object);
    }
    yu::SmartPtr<Connection> connection = ConnectionToExchange(handle.exchange);
    if (!connection) {
        return nullptr;
    }
    // The name in the handle wins; the expected interface only fills in when the handle carries
    // none.
    const yu::Symbol& name =
        handle.interfaceName.empty() ? expectedInterface : handle.interfaceName;
    return MakeReference(*connection, handle.exchange, handle.object, name, handle.offset);
}

yu::SmartPtr<ManagedObject> ExchangeCore::MakeReference(Connection& connection,
                                                        std::uint32_t exchangeId,
                                                        std::uint32_t objectId,
                                                        const yu::Symbol& interfaceName,
                                                        std::int16_t offset) {
    ProxyObject* proxy = nullptr;
    // With no interface known, a plain proxy without a rebind table is made, so its tags pass
    // unchanged.
    if (interfaceName.empty()) {
        proxy = new ProxyObject(offset, nullptr);
    } else {
        ProxyFactory* factory = FactoryOf(interfaceName);
        // An interface without a registered factory gives a null reference, not a plain proxy.
        proxy = factory != nullptr ? factory->CreateProxy(offset, connection.Host()) : nullptr;
    }
    if (proxy == nullptr) {
        return nullptr;
    }
    // The reference is taken before binding, so the proxy has an owner if BindRemote throws.
    yu::SmartPtr<ManagedObject> reference(proxy);
    ManagedAccess::BindRemote(*proxy, connection, exchangeId, objectId);
    return reference;
}

}  // namespace yom::detail
