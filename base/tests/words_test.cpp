#include "base/words.h"

#include <gtest/gtest.h>

#include <array>

TEST(Words, BytesPackLowHalfFirstAndAnOddLastBytePadsWithZero) {
    const std::array<uint8_t, 5> in{0x01, 0x02, 0x03, 0x04, 0x05};
    EXPECT_EQ(bytes::wordsOf(in), (std::vector<uint16_t>{0x0201, 0x0403, 0x0005}));
    EXPECT_EQ(bytes::bytesOf(bytes::wordsOf(in)), (std::vector<uint8_t>{1, 2, 3, 4, 5, 0}));
}

TEST(Words, PackingStopsAtTheRoomAndLeavesLaterWordsAlone) {
    const std::array<uint8_t, 5> in{0x01, 0x02, 0x03, 0x04, 0x05};
    std::array<uint16_t, 2> small{};
    EXPECT_EQ(bytes::packWords(in, small), 2u);
    EXPECT_EQ(small, (std::array<uint16_t, 2>{0x0201, 0x0403}));

    std::array<uint16_t, 3> wide{0xFFFF, 0xFFFF, 0xFFFF};
    EXPECT_EQ(bytes::packWords(std::span(in).first(2), wide), 1u);
    EXPECT_EQ(wide, (std::array<uint16_t, 3>{0x0201, 0xFFFF, 0xFFFF}));
}

TEST(Words, UnpackingFillsAtMostTwoBytesPerWord) {
    const std::array<uint16_t, 2> in{0x0201, 0x0403};
    std::array<uint8_t, 3> three{};
    EXPECT_EQ(bytes::unpackWords(in, three), 3u);
    EXPECT_EQ(three, (std::array<uint8_t, 3>{1, 2, 3}));
    std::array<uint8_t, 6> six{9, 9, 9, 9, 9, 9};
    EXPECT_EQ(bytes::unpackWords(in, six), 4u);
    EXPECT_EQ(six, (std::array<uint8_t, 6>{1, 2, 3, 4, 9, 9}));
}
