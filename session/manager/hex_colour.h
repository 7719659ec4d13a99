#pragma once

#include <cstdint>
#include <cstdio>

#include "yu/symbol.h"

namespace lmplugin {

// A colour text that the library reads itself: one unsigned hexadecimal number, read as the
// "%x" conversion reads it; 0 when the text does not begin with one.
inline std::int32_t ReadHexColour(const yu::Symbol& text) {
    unsigned int value = 0;
    std::sscanf(text.safe_c_str(), "%x", &value);
    return static_cast<std::int32_t>(value);
}

}  // namespace lmplugin
