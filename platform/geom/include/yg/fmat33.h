#pragma once

#include <array>

#include "yg/api.h"

namespace yg {

// A 3x3 matrix of floats, stored by rows: element (row, column) is at row * 3 + column.
// The default is the identity.
class YGEOM_API FMat33 {
  public:
    FMat33();
    explicit FMat33(const float (&elements)[9]);

    float& operator()(int row, int column) { return m_elements[row * 3 + column]; }
    float operator()(int row, int column) const { return m_elements[row * 3 + column]; }

    // The nine elements in storage order.
    void Get(float (&out)[9]) const;
    void Set(const float (&elements)[9]);

    float Determinant() const;
    // Whether the matrix can be the linear part of an affine transform: every element finite
    // and the matrix invertible (non-zero determinant). Changes nothing.
    bool CheckAffine() const;

    bool operator==(const FMat33& other) const { return m_elements == other.m_elements; }
    bool operator!=(const FMat33& other) const { return !(*this == other); }

  private:
    std::array<float, 9> m_elements;
};

}  // namespace yg
