#include "method_tables.h"

#include <functional>
#include <set>
#include <string_view>

#include "factory_lookup.h"
#include "frame.h"
#include "message_access.h"
#include "value_codec.h"
#include "wire.h"

namespace yom::detail {

void WriteTableFrame(const yu::Symbol& interfaceName, const ProxyFactory& factory, Message& out) {
    std::uint8_t kind = frame::kTable;
    MessageAccess::Append(out, &kind, 1);
    codec::PutString(out, interfaceName.safe_c_str(), interfaceName.length());
    int count = factory.GetMethodCount();
    codec::PutScalar(out, wire::kUInt32, static_cast<std::uint32_t>(count), 4);
    for (int i = 0; i < count; ++i) {
        yu::Symbol selector = factory.GetMethodName(i);
        codec::PutString(out, selector.safe_c_str(), selector.length());
        codec::PutScalar(out, wire::kInt16, static_cast<std::uint16_t>(factory.GetMethodTag(i)), 2);
    }
}

bool ReadTableValues(const std::uint8_t* values, std::size_t size, std::string& interfaceName,
                     bool& known, std::map<std::string, std::uint16_t>& table) {
    std::size_t position = 0;
    const char* text;
    std::size_t length;
    std::uint64_t count;
    // The count comes from the sender, so it is bounded by the size received before the loop runs:
    // 80 bytes admit at most 10 entries.
    if (!codec::GetString(values, size, position, text, length) ||
        !codec::GetScalar(values, size, position, wire::kUInt32, 4, count) || count > size / 8) {
        return false;
    }
    // The loop below reuses text and length, so the interface name has to be copied and looked up
    // first.
    interfaceName.assign(text, length);
    ProxyFactory* factory = FactoryOf(yu::Symbol(text, length));
    known = factory != nullptr;
    std::set<std::string, std::less<>> selectors;
    // Without a factory the set stays empty: the entries are still parsed for errors, but none is
    // kept.
    for (int i = 0; factory != nullptr && i < factory->GetMethodCount(); ++i) {
        selectors.insert(factory->GetMethodName(i).str());
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t tag;
        if (!codec::GetString(values, size, position, text, length) ||
            !codec::GetScalar(values, size, position, wire::kInt16, 2, tag)) {
            // Entries read before this point are already in table, so its content counts only when
            // the result is true.
            return false;
        }
        if (selectors.count(std::string_view(text, length)) != 0) {
            // emplace leaves an existing entry alone, so the first tag wins when a selector is
            // repeated.
            table.emplace(std::string(text, length), static_cast<std::uint16_t>(tag));
        }
    }
    return true;
}

std::vector<std::uint16_t> MatchSelectors(const ProxyFactory& factory,
                                          const std::map<std::string, std::uint16_t>& table) {
    std::vector<std::uint16_t> numbers;
    int count = factory.GetMethodCount();
    for (int position = 0; position < count; ++position) {
        int tag = factory.GetMethodTag(position);
        if (tag < 0 || tag > 0xFFFE) {
            continue;
        }
        if (static_cast<std::size_t>(tag) >= numbers.size()) {
            numbers.resize(static_cast<std::size_t>(tag) + 1, RebindTable::kUnknownMethod);
        }
        auto found = table.find(factory.GetMethodName(position).str());
        if (found != table.end()) {
            numbers[static_cast<std::size_t>(tag)] = found->second;
        }
    }
    if (numbers.empty()) {
        numbers.push_back(RebindTable::kUnknownMethod);
    }
    return numbers;
}

}  // namespace yom::detail
