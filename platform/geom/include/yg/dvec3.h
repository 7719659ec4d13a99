/*
 * Plain value arithmetic on three doubles: the operators return new vectors and leave their
 * operands unchanged.
 */
#pragma once

#include <cmath>

namespace yg {

// A direction or displacement: three doubles.
struct DVec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr DVec3() = default;
    constexpr DVec3(double xValue, double yValue, double zValue)
        : x(xValue), y(yValue), z(zValue) {}

    // The squares are summed before the root is taken, so a component beyond about 1e154 gives
    // infinity although the length itself would fit in a double.
    double Length() const { return std::sqrt(x * x + y * y + z * z); }
};

constexpr bool operator==(const DVec3& a, const DVec3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
constexpr bool operator!=(const DVec3& a, const DVec3& b) {
    return !(a == b);
}
constexpr DVec3 operator+(const DVec3& a, const DVec3& b) {
    return DVec3(a.x + b.x, a.y + b.y, a.z + b.z);
}
constexpr DVec3 operator-(const DVec3& a, const DVec3& b) {
    return DVec3(a.x - b.x, a.y - b.y, a.z - b.z);
}
constexpr DVec3 operator-(const DVec3& a) {
    return DVec3(-a.x, -a.y, -a.z);
}
constexpr DVec3 operator*(const DVec3& a, double factor) {
    return DVec3(a.x * factor, a.y * factor, a.z * factor);
}
constexpr DVec3 operator*(double factor, const DVec3& a) {
    return a * factor;
}
constexpr double Dot(const DVec3& a, const DVec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The order of the operands matters: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapping them
// flips the sign.
constexpr DVec3 Cross(const DVec3& a, const DVec3& b) {
    return DVec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

}  // namespace yg
