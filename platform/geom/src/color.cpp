/*
 * Unpacks the bytes of a packed colour into floats by shift and mask; dividing by 255 makes a full
 * byte exactly 1.
 */
#include "yg/color.h"

namespace yg {
namespace {

float Channel(std::uint32_t packed, int shift) {
    return static_cast<float>((packed >> shift) & 0xFFu) / 255.0f;
}

}  // namespace

Color::Color(std::uint32_t packedRgb)
    : r(Channel(packedRgb, 16)), g(Channel(packedRgb, 8)), b(Channel(packedRgb, 0)), a(1.0f) {}

}  // namespace yg
