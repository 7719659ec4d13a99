/*
 * Builds, for each host, the table that turns this process's method tags into the ones that the
 * peer announced for the same interface. The first request for a host matches selectors by name
 * and keeps the table, and later requests return the kept one.
 */
#include "yom/proxy_factory.h"

#include <algorithm>
#include <string>

#include "connection.h"
#include "exchange_core.h"

namespace yom {
namespace {

// Matches this process's selectors of one interface with those that a peer announced.
std::vector<std::uint16_t> MatchSelectors(const ProxyFactory& factory,
                                          const std::map<std::string, std::uint16_t>& peer) {
    std::vector<std::uint16_t> numbers;
    int count = factory.GetMethodCount();
    for (int position = 0; position < count; ++position) {
        int tag = factory.GetMethodTag(position);
        if (tag < 0 || tag > 0xFFFE) {
            continue;
        }
        // Tags are used as indexes, and gaps hold kUnknownMethod: with tags 0 and 3 the vector
        // grows to 4, and places 1 and 2 stay unknown.
        if (static_cast<std::size_t>(tag) >= numbers.size()) {
            numbers.resize(static_cast<std::size_t>(tag) + 1, RebindTable::kUnknownMethod);
        }
        auto found = peer.find(factory.GetMethodName(position).str());
        if (found != peer.end()) {
            numbers[static_cast<std::size_t>(tag)] = found->second;
        }
    }
    if (numbers.empty()) {
        numbers.push_back(RebindTable::kUnknownMethod);
    }
    return numbers;
}

}  // namespace

ProxyFactory::ProxyFactory() = default;

ProxyFactory::~ProxyFactory() = default;

const char* ProxyFactory::GetDebugClassName() const {
    return "yom::ProxyFactory";
}

RebindTable* ProxyFactory::GetRebindTableForHost(std::uint32_t host) {
    // Held from the search to the insertion, so two threads asking for a new host cannot both
    // build its table.
    std::lock_guard<std::mutex> lock(m_tablesLock);
    auto found = m_tables.find(host);
    if (found != m_tables.end()) {
        return found->second.get();
    }
    std::map<std::string, std::uint16_t> peer;
    yu::SmartPtr<detail::Connection> connection =
        detail::ExchangeCore::Instance().ConnectionForHost(host);
    std::unique_ptr<RebindTable> table;
    if (connection && connection->CopyTable(GetInterfaceName().str(), peer)) {
        table = std::make_unique<RebindTable>(MatchSelectors(*this, peer));
    } else {
        table = std::make_unique<RebindTable>();
    }
    // Taken before the move empties table; the object itself stays where it is, owned by the map.
    RebindTable* result = table.get();
    m_tables.emplace(host, std::move(table));
    return result;
}

}  // namespace yom
