/*
 * Checks that a location, a 3x3 matrix with a position, converts to a 4x4 transform and back
 * without loss, and that equality looks at both halves.
 */
#include "yg/location.h"

#include <gtest/gtest.h>

namespace {

TEST(Location, DefaultIsTheIdentityAtTheOrigin) {
    const yg::Location location;
    EXPECT_EQ(location.GetMat(), yg::FMat33());
    EXPECT_EQ(location.GetPos(), yg::DPoint3D());
    EXPECT_EQ(location.GetXform(), yg::DMat44());
}

TEST(Location, TransformHoldsTheMatrixUpperLeftAndThePositionInColumnThree) {
    // A quarter turn about z with z doubled. It is not symmetric, so a transposed copy would fail
    // the element checks.
    const float rows[9] = {0, -1, 0, 1, 0, 0, 0, 0, 2};
    yg::Location location;
    location.SetMat(yg::FMat33(rows));
    location.SetPos(yg::DPoint3D(10, 20, 30));

    double elements[16];
    location.GetXform().Get(elements);
    // The position lands in elements 3, 7 and 11, the last of each upper row.
    const double expected[16] = {0, -1, 0, 10, 1, 0, 0, 20, 0, 0, 2, 30, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(elements[i], expected[i]) << "element " << i;
    }
    EXPECT_EQ(yg::Location(location.GetXform()), location) << "and back";
}

TEST(Location, ComparesMatrixAndPosition) {
    const yg::Location a(yg::FMat33(), yg::DPoint3D(1, 2, 3));
    yg::Location b = a;
    EXPECT_EQ(a, b);
    b.SetPos(yg::DPoint3D(1, 2, 4));
    EXPECT_NE(a, b);
}

}  // namespace
