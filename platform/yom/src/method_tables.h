#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "yom/message.h"
#include "yom/proxy_factory.h"
#include "yu/symbol.h"

namespace yom::detail {

// The selector table of one interface as a Table frame body: the kind, then the values
// interface String, count UInt32 and (selector String, tag Int16) per method.
void WriteTableFrame(const yu::Symbol& interfaceName, const ProxyFactory& factory, Message& out);
// Reads the values of a Table frame (after its kind); false when they are malformed. Only what
// this process can use is kept: known tells whether it has a factory of the interface, and table
// receives the tags of the selectors that this factory also has.
bool ReadTableValues(const std::uint8_t* values, std::size_t size, std::string& interfaceName,
                     bool& known, std::map<std::string, std::uint16_t>& table);
// The rebind numbers of factory's interface for a peer that announced table: per tag of this
// process, the peer's tag of the same selector, RebindTable::kUnknownMethod for one it lacks.
std::vector<std::uint16_t> MatchSelectors(const ProxyFactory& factory,
                                          const std::map<std::string, std::uint16_t>& table);

}  // namespace yom::detail
