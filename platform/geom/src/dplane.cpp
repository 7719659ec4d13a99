/*
 * Both constructors end in Set, which keeps the constant in step with the point and normal.
 */
#include "yg/dplane.h"

namespace yg {

DPlane::DPlane() : DPlane(DPoint3D(), DVec3(0.0, 0.0, 1.0)) {}

DPlane::DPlane(const DPoint3D& point, const DVec3& normal) {
    Set(point, normal);
}

void DPlane::Set(const DPoint3D& point, const DVec3& normal) {
    m_point = point;
    m_normal = normal;
    // The normal is used at its given length: point (0, 0, 2) with normal (0, 0, 3) gives -6.
    m_constant = -Dot(normal, point.AsVector());
}

}  // namespace yg
