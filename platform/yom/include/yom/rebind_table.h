#pragma once

#include <cstdint>
#include <vector>

#include "yom/api.h"

namespace yom {

// Maps this library's method tags of one interface to the method numbers of one peer (host),
// matched by selector text. A tag that the peer does not know maps to kUnknownMethod, which the
// peer answers as a bad tag.
class YOM_API RebindTable {
  public:
    static constexpr std::uint16_t kUnknownMethod = 0xFFFF;

    RebindTable() = default;
    explicit RebindTable(std::vector<std::uint16_t> numbers) : m_numbers(std::move(numbers)) {}

    // Identity when the table is empty (the peer announced no table for the interface).
    std::uint16_t Map(int tag) const noexcept {
        if (m_numbers.empty()) {
            return static_cast<std::uint16_t>(tag);
        }
        if (tag < 0 || static_cast<std::size_t>(tag) >= m_numbers.size()) {
            return kUnknownMethod;
        }
        return m_numbers[static_cast<std::size_t>(tag)];
    }

  private:
    std::vector<std::uint16_t> m_numbers;
};

}  // namespace yom
