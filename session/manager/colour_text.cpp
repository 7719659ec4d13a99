/*
 * Parses hexadecimal text at 64-bit width, then narrows it, so "1FF0000FF" gives 0xFF0000FF.
 */
#include "session/manager/colour_text.h"

#include <cstdint>
#include <cstdlib>

namespace lmplugin {

yg::Color ColourFromText(const yu::Symbol& text) {
    const unsigned long long number = std::strtoull(text.safe_c_str(), nullptr, 16);
    return yg::Color(static_cast<std::uint32_t>(number));
}

}  // namespace lmplugin
