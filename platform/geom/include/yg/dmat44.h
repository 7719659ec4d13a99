#pragma once

#include <array>

#include "yg/api.h"

namespace yg {

// A 4x4 transform of doubles, stored by rows: element (row, column) is at row * 4 + column.
// Points are column vectors, so the translation is in column 3 (elements 3, 7 and 11) and the
// last row of an affine transform is 0 0 0 1. The default is the identity.
class YGEOM_API DMat44 {
  public:
    DMat44();
    explicit DMat44(const double (&elements)[16]);

    double& operator()(int row, int column) { return m_elements[row * 4 + column]; }
    double operator()(int row, int column) const { return m_elements[row * 4 + column]; }

    // The sixteen elements in storage order.
    void Get(double (&out)[16]) const;
    void Set(const double (&elements)[16]);

    bool operator==(const DMat44& other) const { return m_elements == other.m_elements; }
    bool operator!=(const DMat44& other) const { return !(*this == other); }

  private:
    std::array<double, 16> m_elements;
};

}  // namespace yg
