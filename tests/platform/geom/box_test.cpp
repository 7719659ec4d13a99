/*
 * Checks that both box types sort their corners axis by axis when built from two points, and that
 * centre, size and equality follow from the stored low and high corners.
 */
#include <gtest/gtest.h>

#include "yg/dbox.h"
#include "yg/fbox.h"

namespace {

TEST(DBox, CentreAndSizeOfTheBoxSpannedByTwoCornersInAnyOrder) {
    // Neither argument is the low corner as a whole: x and z take their low from the second point,
    // y from the first.
    const yg::DBox box(yg::DPoint3D(4, -1, 10), yg::DPoint3D(0, 3, 2));
    EXPECT_EQ(box.low, yg::DPoint3D(0, -1, 2));
    EXPECT_EQ(box.high, yg::DPoint3D(4, 3, 10));
    EXPECT_EQ(box.GetCenter(), yg::DPoint3D(2, 1, 6));
    EXPECT_EQ(box.GetSize(), yg::DVec3(4, 4, 8));
    EXPECT_EQ(box, yg::DBox(yg::DPoint3D(0, -1, 2), yg::DPoint3D(4, 3, 10)));
}

TEST(DBox, ADefaultBoxIsThePointAtTheOrigin) {
    const yg::DBox box;
    EXPECT_EQ(box.GetCenter(), yg::DPoint3D());
    EXPECT_EQ(box.GetSize(), yg::DVec3());
}

TEST(FBox, OrdersCornersWhenBuiltAndKeepsFieldsAsSet) {
    const yg::FBox built(yg::FPoint3D(1, 5, -2), yg::FPoint3D(-1, 2, 3));
    EXPECT_EQ(built.low, yg::FPoint3D(-1, 2, -2));
    EXPECT_EQ(built.high, yg::FPoint3D(1, 5, 3));
    yg::FBox stored;
    // Assigning the fields bypasses the constructor's ordering, so low may lie above high and
    // stays there.
    stored.low = yg::FPoint3D(3, 3, 3);
    stored.high = yg::FPoint3D(1, 1, 1);
    EXPECT_EQ(stored.low, yg::FPoint3D(3, 3, 3));
    EXPECT_NE(stored, built);
}

}  // namespace
