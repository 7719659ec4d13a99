#pragma once

#include <cstdint>
#include <cstdlib>

#include "yu/symbol.h"

namespace lmplugin {

// A colour text that the library reads itself: one unsigned hexadecimal number, as the "%x"
// conversion reads it (blanks, a sign and "0x" before the digits allowed); 0 when the text does
// not begin with one. A number beyond 64 bits reads as all ones; the low 32 bits are the colour.
inline std::int32_t ReadHexColour(const yu::Symbol& text) {
    const unsigned long long value = std::strtoull(text.safe_c_str(), nullptr, 16);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace lmplugin
