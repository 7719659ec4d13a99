/*
 * Picks the table a proxy uses for its method tags towards one host. A connected host's tables are
 * looked up on its connection by interface name, and one is built through MatchSelectors when none
 * is found.
 */
#include "yom/proxy_factory.h"

#include <map>
#include <memory>
#include <string>

#include "connection.h"
#include "method_tables.h"

namespace yom {

ProxyFactory::ProxyFactory() = default;

ProxyFactory::~ProxyFactory() = default;

const char* ProxyFactory::GetDebugClassName() const {
    return "yom::ProxyFactory";
}

RebindTable* ProxyFactory::GetRebindTableForHost(std::uint32_t host) {
    // Tags go out unchanged to a peer that is not connected: its calls fail anyway.
    static RebindTable* const unchanged = new RebindTable();  // outlives every proxy
    const yu::SmartPtr<detail::Connection> connection = detail::Connection::OfHost(host);
    if (!connection) {
        return unchanged;
    }
    const std::string interfaceName = GetInterfaceName().str();
    if (RebindTable* kept = connection->FindRebindTable(interfaceName)) {
        return kept;
    }
    std::map<std::string, std::uint16_t> announced;
    // When CopyTable returns false the result is an empty table, which is kept under the interface
    // name just like a matched one.
    auto table = connection->CopyTable(interfaceName, announced)
                     ? std::make_unique<RebindTable>(detail::MatchSelectors(*this, announced))
                     : std::make_unique<RebindTable>();
    return connection->KeepRebindTable(interfaceName, std::move(table));
}

}  // namespace yom
