#pragma once

#include <cstddef>
#include <cstdint>

#include "yom/message.h"
#include "yu/symbol.h"

namespace yom::detail {

// A handle on the wire: the object's exchange and id, its most derived interface and the
// interface-view offset. Object id 0 is the null handle.
struct HandleValue {
    std::uint32_t exchange = 0;
    std::uint32_t object = 0;
    yu::Symbol interfaceName;
    std::int16_t offset = 0;
};

void WriteHandle(Message& message, const HandleValue& handle);
// Reads a handle at position; false (position unchanged) when the next value is not one.
bool ReadHandle(const std::uint8_t* data, std::size_t size, std::size_t& position,
                HandleValue& handle);
// Steps over one value of any type; false at the end or on a malformed value.
bool SkipValue(const std::uint8_t* data, std::size_t size, std::size_t& position,
               std::uint8_t& type);

}  // namespace yom::detail
