/*
 * Checks that a plane built from a point and a normal keeps both and derives its constant from
 * them.
 */
#include "yg/dplane.h"

#include <gtest/gtest.h>

namespace {

TEST(DPlane, TheConstantIsMinusTheDotProductOfNormalAndPoint) {
    const yg::DPlane plane(yg::DPoint3D(1, 2, 3), yg::DVec3(0, 0, 1));
    EXPECT_EQ(plane.GetConstant(), -3);
    EXPECT_EQ(plane.GetPoint(), yg::DPoint3D(1, 2, 3));
    EXPECT_EQ(plane.GetNormal(), yg::DVec3(0, 0, 1));

    yg::DPlane moved;
    moved.Set(yg::DPoint3D(1, 1, 1), yg::DVec3(2, -1, 4));
    // The dot product is 1*2 + 1*(-1) + 1*4 = 5, and the constant is its negative.
    EXPECT_EQ(moved.GetConstant(), -5);
}

TEST(DPlane, DefaultIsThePlaneZEqualsZero) {
    const yg::DPlane plane;
    EXPECT_EQ(plane.GetNormal(), yg::DVec3(0, 0, 1));
    EXPECT_EQ(plane.GetConstant(), 0);
}

}  // namespace
