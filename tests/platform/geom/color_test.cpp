/*
 * Checks the default colour and how a packed 32-bit integer becomes four float channels.
 */
#include "yg/color.h"

#include <gtest/gtest.h>

namespace {

TEST(Color, DefaultIsOpaqueBlack) {
    EXPECT_EQ(yg::Color(), yg::Color(0, 0, 0, 1));
}

struct PackedCase {
    std::uint32_t packed;
    yg::Color color;
};

TEST(Color, UnpacksRedGreenBlueFromTheLowThreeBytes) {
    // Each channel is its byte over 255, so 0x33 becomes 0.2. The top byte never reaches alpha,
    // which is 1 even for 0.
    const PackedCase cases[] = {
        {0xFF0000u, yg::Color(1, 0, 0, 1)},
        {0x00FF00u, yg::Color(0, 1, 0, 1)},
        {0x0000FFu, yg::Color(0, 0, 1, 1)},
        {0u, yg::Color(0, 0, 0, 1)},
        {0xFFFFFFFFu, yg::Color(1, 1, 1, 1)},
        {0x336699u, yg::Color(0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1)},
    };
    for (const PackedCase& c : cases) {
        EXPECT_EQ(yg::Color(c.packed), c.color) << std::hex << c.packed;
    }
}

}  // namespace
