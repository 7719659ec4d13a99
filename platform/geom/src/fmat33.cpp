/*
 * Stores a row-ordered float matrix and tests whether it is usable as the linear part of a
 * transform, by its elements first and then its determinant.
 */
#include "yg/fmat33.h"

#include <algorithm>
#include <cmath>

namespace yg {

FMat33::FMat33() : m_elements{1, 0, 0, 0, 1, 0, 0, 0, 1} {}

FMat33::FMat33(const float (&elements)[9]) {
    Set(elements);
}

void FMat33::Get(float (&out)[9]) const {
    std::copy(m_elements.begin(), m_elements.end(), out);
}

void FMat33::Set(const float (&elements)[9]) {
    std::copy(elements, elements + 9, m_elements.begin());
}

float FMat33::Determinant() const {
    const FMat33& m = *this;
    // Cofactor expansion along the first row.
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
           m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

bool FMat33::CheckAffine() const {
    const bool finite = std::all_of(m_elements.begin(), m_elements.end(),
                                    [](float element) { return std::isfinite(element); });
    if (!finite) {
        return false;
    }
    const float determinant = Determinant();
    // Finite elements can still overflow or underflow here: a diagonal of 1e20 gives infinity and
    // one of 1e-20 gives zero, and both are rejected.
    return std::isfinite(determinant) && determinant != 0.0f;
}

}  // namespace yg
