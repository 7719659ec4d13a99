#pragma once

#include "yg/api.h"
#include "yg/dpoint3d.h"
#include "yg/dvec3.h"

namespace yg {

// A plane: one of its points, its normal, and the constant d of the plane equation
// Dot(normal, p) + d = 0, that is minus the dot product of normal and point. The default is
// the plane z = 0.
class YGEOM_API DPlane {
  public:
    DPlane();
    DPlane(const DPoint3D& point, const DVec3& normal);

    void Set(const DPoint3D& point, const DVec3& normal);

    const DPoint3D& GetPoint() const { return m_point; }
    const DVec3& GetNormal() const { return m_normal; }
    double GetConstant() const { return m_constant; }

    bool operator==(const DPlane& other) const {
        return m_point == other.m_point && m_normal == other.m_normal;
    }
    bool operator!=(const DPlane& other) const { return !(*this == other); }

  private:
    DPoint3D m_point;
    DVec3 m_normal;
    double m_constant;
};

}  // namespace yg
