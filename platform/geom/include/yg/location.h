#pragma once

#include "yg/api.h"
#include "yg/dmat44.h"
#include "yg/dpoint3d.h"
#include "yg/fmat33.h"

namespace yg {

// A placement: a 3x3 matrix (rotation and scale) and a position. The default is the identity
// at the origin.
class YGEOM_API Location {
  public:
    Location() = default;
    Location(const FMat33& matrix, const DPoint3D& position);
    // The upper-left 3x3 of the transform as the matrix, its column 3 as the position.
    explicit Location(const DMat44& transform);

    void SetMat(const FMat33& matrix) { m_matrix = matrix; }
    void SetPos(const DPoint3D& position) { m_position = position; }
    const FMat33& GetMat() const { return m_matrix; }
    const DPoint3D& GetPos() const { return m_position; }

    // The 4x4 transform: the matrix in the upper left, the position in column 3.
    DMat44 GetXform() const;

    bool operator==(const Location& other) const {
        return m_matrix == other.m_matrix && m_position == other.m_position;
    }
    bool operator!=(const Location& other) const { return !(*this == other); }

  private:
    FMat33 m_matrix;
    DPoint3D m_position;
};

}  // namespace yg
