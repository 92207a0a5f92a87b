/*
 * Checks the hex reader on an odd digit, a non-hex character and too much input.
 */
#include "applet/hex_text.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(HexToBytes, PairsHighDigitFirstAndStopsAtTheFirstStranger) {
    std::array<uint8_t, 4> out{};
    // Five digits make two pairs; the lone c writes nothing.
    EXPECT_EQ(applet::HexToBytes(out, "a1B2c", 5), 1);
    EXPECT_EQ(out, (std::array<uint8_t, 4>{0xA1, 0xB2, 0, 0}));
    out = {};
    // The failing pair leaves the byte before it in place.
    EXPECT_EQ(applet::HexToBytes(out, "12g4", 4), 0);
    EXPECT_EQ(out[0], 0x12);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(applet::HexToBytes(out, "0102030405", 10), 1);  // more than fits: cut
    EXPECT_EQ(out, (std::array<uint8_t, 4>{1, 2, 3, 4}));
}

}  // namespace
