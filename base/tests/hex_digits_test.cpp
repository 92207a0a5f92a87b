#include "base/hex_digits.h"

#include <gtest/gtest.h>

#include <string>

TEST(HexDigits, EveryDigitOfEitherCaseAndNothingBesideTheRanges) {
    const std::string lower = "0123456789abcdef", upper = "0123456789ABCDEF";
    for (int v = 0; v < 16; ++v) {
        EXPECT_EQ(bytes::hexDigitValue(lower[v]), v);
        EXPECT_EQ(bytes::hexDigitValue(upper[v]), v);
        EXPECT_EQ(bytes::upperHexDigit(static_cast<unsigned>(v)), upper[v]);
    }
    // The characters either side of each range, a space, a zero and a byte
    // with its high bit set.
    for (char c : std::string("/:@G`g \0\xE4", 10)) EXPECT_EQ(bytes::hexDigitValue(c), -1) << +c;
    EXPECT_EQ(bytes::upperHexDigit(0xA7), '7');  // only the low four bits
}
