/*
 * Checks vector arithmetic and the split between points and displacements: a point plus or minus a
 * vector is a point, while the difference of two points is a vector.
 */
#include <gtest/gtest.h>

#include "yg/dpoint3d.h"
#include "yg/dvec3.h"

namespace {

TEST(DVec3, ArithmeticOfDisplacements) {
    const yg::DVec3 a(1, 2, 3);
    const yg::DVec3 b(-2, 0, 5);
    EXPECT_EQ(a + b, yg::DVec3(-1, 2, 8));
    EXPECT_EQ(a - b, yg::DVec3(3, 2, -2));
    EXPECT_EQ(-a, yg::DVec3(-1, -2, -3));
    EXPECT_EQ(a * 2, yg::DVec3(2, 4, 6));
    EXPECT_EQ(2 * a, a * 2);
    // 1*(-2) + 2*0 + 3*5 = 13.
    EXPECT_EQ(yg::Dot(a, b), 13);
    // x cross y gives +z, which fixes the right-handed order.
    EXPECT_EQ(yg::Cross(yg::DVec3(1, 0, 0), yg::DVec3(0, 1, 0)), yg::DVec3(0, 0, 1));
    EXPECT_EQ(yg::DVec3(3, 4, 0).Length(), 5);
}

TEST(DPoint3D, PointsMoveByVectorsAndDifferByVectors) {
    const yg::DPoint3D p(1, 1, 1);
    EXPECT_EQ(p + yg::DVec3(1, 2, 3), yg::DPoint3D(2, 3, 4));
    EXPECT_EQ(p - yg::DVec3(1, 1, 1), yg::DPoint3D());
    EXPECT_EQ(yg::DPoint3D(4, 5, 6) - p, yg::DVec3(3, 4, 5));
    EXPECT_NE(p, yg::DPoint3D());
}

}  // namespace
