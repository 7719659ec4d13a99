/*
 * Keeps positions and displacements apart through its operators: a point plus or minus a DVec3 is
 * a point, the difference of two points is a DVec3, and two points cannot be added.
 */
#pragma once

#include "yg/dvec3.h"

namespace yg {

// A position: three doubles.
struct DPoint3D {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr DPoint3D() = default;
    constexpr DPoint3D(double xValue, double yValue, double zValue)
        : x(xValue), y(yValue), z(zValue) {}

    // The displacement from the origin to this point.
    constexpr DVec3 AsVector() const { return DVec3(x, y, z); }
};

// Compares exactly, without tolerance, so a point with a NaN coordinate is unequal even to itself.
constexpr bool operator==(const DPoint3D& a, const DPoint3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
constexpr bool operator!=(const DPoint3D& a, const DPoint3D& b) {
    return !(a == b);
}
constexpr DPoint3D operator+(const DPoint3D& p, const DVec3& v) {
    return DPoint3D(p.x + v.x, p.y + v.y, p.z + v.z);
}
constexpr DPoint3D operator-(const DPoint3D& p, const DVec3& v) {
    return DPoint3D(p.x - v.x, p.y - v.y, p.z - v.z);
}
constexpr DVec3 operator-(const DPoint3D& a, const DPoint3D& b) {
    return DVec3(a.x - b.x, a.y - b.y, a.z - b.z);
}

}  // namespace yg
