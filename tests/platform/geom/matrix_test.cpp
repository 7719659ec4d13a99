/*
 * Checks the row-wise storage, default values and raw array access of the 3x3 float and 4x4 double
 * matrices, and which 3x3 matrices pass as affine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "yg/dmat44.h"
#include "yg/fmat33.h"

namespace {

TEST(FMat33, StoresByRowsAndStartsAsTheIdentity) {
    // The last element is 10 because 9 would make the rows dependent and the determinant 0. Here
    // it is 1*(50-48) - 2*(40-42) + 3*(32-35) = -3.
    const float rows[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
    const yg::FMat33 matrix(rows);
    EXPECT_EQ(matrix(0, 2), 3);
    EXPECT_EQ(matrix(2, 0), 7);
    float out[9];
    matrix.Get(out);
    EXPECT_TRUE(std::equal(out, out + 9, rows));
    EXPECT_FLOAT_EQ(matrix.Determinant(), -3);
    const yg::FMat33 identity;
    EXPECT_EQ(identity(1, 1), 1);
    EXPECT_EQ(identity(1, 0), 0);
}

struct AffineCase {
    const char* name;
    float rows[9];
    bool affine;
};

TEST(FMat33, CheckAffineAcceptsOnlyFiniteInvertibleMatricesAndChangesNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // The singular case has a second row twice its first, so its determinant is 0 although no row
    // is empty.
    const AffineCase cases[] = {
        {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, true},
        {"rotation and scale", {0, -2, 0, 2, 0, 0, 0, 0, 2}, true},
        {"singular", {1, 2, 3, 2, 4, 6, 0, 0, 1}, false},
        {"zero", {0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"not a number", {1, 0, 0, 0, nan, 0, 0, 0, 1}, false},
        {"infinite", {infinity, 0, 0, 0, 1, 0, 0, 0, 1}, false},
    };
    for (const AffineCase& c : cases) {
        const yg::FMat33 matrix(c.rows);
        EXPECT_EQ(matrix.CheckAffine(), c.affine) << c.name;
        float after[9];
        matrix.Get(after);
        // Bytes are compared because NaN is unequal to itself, so comparing values would fail that
        // case even when nothing had changed.
        EXPECT_EQ(std::memcmp(after, c.rows, sizeof after), 0) << c.name;
    }
}

TEST(DMat44, StoresSixteenDoublesByRows) {
    double elements[16];
    for (int i = 0; i < 16; ++i) {
        elements[i] = i * 0.5;
    }
    yg::DMat44 matrix(elements);
    // Row 1, column 2 is element 1*4+2 = 6, filled with 6*0.5 = 3.
    EXPECT_EQ(matrix(1, 2), 3.0);
    EXPECT_EQ(matrix(3, 0), 6.0);
    double out[16];
    matrix.Get(out);
    EXPECT_TRUE(std::equal(out, out + 16, elements));
    EXPECT_NE(matrix, yg::DMat44());
    matrix.Set(out);
    EXPECT_EQ(matrix, yg::DMat44(elements));
    EXPECT_EQ(yg::DMat44()(3, 3), 1.0);
}

}  // namespace
