/*
 * Copies all sixteen elements in and out in row order, so an array stored by columns must be
 * transposed before it is passed in.
 */
#include "yg/dmat44.h"

#include <algorithm>

namespace yg {

DMat44::DMat44() : m_elements{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

DMat44::DMat44(const double (&elements)[16]) {
    Set(elements);
}

void DMat44::Get(double (&out)[16]) const {
    std::copy(m_elements.begin(), m_elements.end(), out);
}

void DMat44::Set(const double (&elements)[16]) {
    std::copy(elements, elements + 16, m_elements.begin());
}

}  // namespace yg
