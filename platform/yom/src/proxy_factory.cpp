#include "yom/proxy_factory.h"

#include "connection.h"
#include "exchange_core.h"

namespace yom {

ProxyFactory::ProxyFactory() = default;

ProxyFactory::~ProxyFactory() = default;

const char* ProxyFactory::GetDebugClassName() const {
    return "yom::ProxyFactory";
}

RebindTable* ProxyFactory::GetRebindTableForHost(std::uint32_t host) {
    // Tags go out unchanged to a peer that is not connected (any more): its calls fail anyway.
    static RebindTable* const unchanged = new RebindTable();  // outlives every proxy
    yu::SmartPtr<detail::Connection> connection =
        detail::ExchangeCore::Instance().ConnectionForHost(host);
    return connection ? connection->RebindTableOf(*this) : unchanged;
}

}  // namespace yom
