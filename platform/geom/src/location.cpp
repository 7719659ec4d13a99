/*
 * Converts between a 4x4 transform and a float matrix with a double position; the last row of the
 * input is not read.
 */
#include "yg/location.h"

namespace yg {

Location::Location(const FMat33& matrix, const DPoint3D& position)
    : m_matrix(matrix), m_position(position) {}

Location::Location(const DMat44& transform)
    : m_position(transform(0, 3), transform(1, 3), transform(2, 3)) {
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Narrowing to float means that a round trip through GetXform can lose digits of the
            // matrix, but not of the position.
            m_matrix(row, column) = static_cast<float>(transform(row, column));
        }
    }
}

DMat44 Location::GetXform() const {
    // Starts as the identity, which supplies the last row 0 0 0 1 that the code below leaves
    // alone.
    DMat44 transform;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            transform(row, column) = m_matrix(row, column);
        }
    }
    transform(0, 3) = m_position.x;
    transform(1, 3) = m_position.y;
    transform(2, 3) = m_position.z;
    return transform;
}

}  // namespace yg
