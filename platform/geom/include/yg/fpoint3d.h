/*
 * Holds single-precision coordinates with exact comparison only; arithmetic on positions is left
 * to DPoint3D, and no conversion between the two types is defined here.
 */
#pragma once

namespace yg {

// A position in single precision: three floats.
struct FPoint3D {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr FPoint3D() = default;
    constexpr FPoint3D(float xValue, float yValue, float zValue)
        : x(xValue), y(yValue), z(zValue) {}
};

constexpr bool operator==(const FPoint3D& a, const FPoint3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
constexpr bool operator!=(const FPoint3D& a, const FPoint3D& b) {
    return !(a == b);
}

}  // namespace yg
