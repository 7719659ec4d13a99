// The class identity value type of the loader interfaces.

#include <gtest/gtest.h>

#include "lmk/class_type.h"

namespace {

// Both operators are checked for the same object, an equal copy and a different value, so neither
// can drift from the other.
TEST(ClassType, ComparesByValueAndIdentity) {
    const lmk::ClassType seven(7);
    const lmk::ClassType otherSeven(7);
    const lmk::ClassType eight(8);
    EXPECT_TRUE(seven == seven);
    EXPECT_FALSE(seven != seven);
    EXPECT_TRUE(seven == otherSeven);
    EXPECT_FALSE(seven != otherSeven);
    EXPECT_FALSE(seven == eight);
    EXPECT_TRUE(seven != eight);
}

// The largest 32-bit value must come back unchanged, and a default-made type reads as 0.
TEST(ClassType, AsIntGivesTheWholeUnsignedValue) {
    EXPECT_EQ(lmk::ClassType(0xFFFFFFFFu).AsInt(), 0xFFFFFFFFu);
    EXPECT_EQ(lmk::ClassType().AsInt(), 0u);
}

}  // namespace
