#pragma once

#include <cstdint>

#include "yg/api.h"

namespace yg {

// A colour: four floats from 0 to 1, red, green, blue and alpha (1: opaque).
struct YGEOM_API Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha) {}
    // From a packed 0xRRGGBB value (the bits above are ignored), opaque: 0xFF0000 is red.
    explicit Color(std::uint32_t packedRgb);
};

constexpr bool operator==(const Color& x, const Color& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
constexpr bool operator!=(const Color& x, const Color& y) {
    return !(x == y);
}

}  // namespace yg
