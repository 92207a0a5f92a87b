/*
 * Pins down how bytes and 16-bit words convert into each other: the low half comes first, short
 * destinations cut the result, and places beyond the result keep their old values. Arrays
 * prefilled with 0xFFFF or 9 make a stray write visible.
 */
#include "base/words.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

TEST(Words, BytesPackLowHalfFirstAndAnOddLastBytePadsWithZero) {
    const std::array<uint8_t, 5> in{0x01, 0x02, 0x03, 0x04, 0x05};
    EXPECT_EQ(bytes::wordsOf(in), (std::vector<uint16_t>{0x0201, 0x0403, 0x0005}));
    // The way back gives 6 bytes for 5, since words do not record that the last one was half used.
    EXPECT_EQ(bytes::bytesOf(bytes::wordsOf(in)), (std::vector<uint8_t>{1, 2, 3, 4, 5, 0}));
}

TEST(Words, PackingStopsAtTheRoomAndLeavesLaterWordsAlone) {
    const std::array<uint8_t, 5> in{0x01, 0x02, 0x03, 0x04, 0x05};
    std::array<uint16_t, 2> small{};
    // Two words hold 4 bytes, so the fifth is dropped and not counted.
    EXPECT_EQ(bytes::packWords(in, small), 2u);
    EXPECT_EQ(small, (std::array<uint16_t, 2>{0x0201, 0x0403}));

    std::array<uint16_t, 3> wide{0xFFFF, 0xFFFF, 0xFFFF};
    EXPECT_EQ(bytes::packWords(std::span(in).first(2), wide), 1u);
    EXPECT_EQ(wide, (std::array<uint16_t, 3>{0x0201, 0xFFFF, 0xFFFF}));
}

TEST(Words, TextPacksAsItsBytesHighOnesIncluded) {
    std::array<uint16_t, 3> w{0xFFFF, 0xFFFF, 0xFFFF};
    // The bytes are 42 FC 72. FC must be widened as unsigned, or its sign bits would spoil the
    // word; 72 is the odd last byte and gets a zero high half.
    EXPECT_EQ(bytes::packText("B\xFCr", w), 2u);
    EXPECT_EQ(w, (std::array<uint16_t, 3>{0xFC42, 0x0072, 0xFFFF}));
}

TEST(Words, UnpackingFillsAtMostTwoBytesPerWord) {
    const std::array<uint16_t, 2> in{0x0201, 0x0403};
    std::array<uint8_t, 3> three{};
    // The room ends in the middle of the second word, so only its low byte, 3, is written.
    EXPECT_EQ(bytes::unpackWords(in, three), 3u);
    EXPECT_EQ(three, (std::array<uint8_t, 3>{1, 2, 3}));
    std::array<uint8_t, 6> six{9, 9, 9, 9, 9, 9};
    EXPECT_EQ(bytes::unpackWords(in, six), 4u);
    EXPECT_EQ(six, (std::array<uint8_t, 6>{1, 2, 3, 4, 9, 9}));
}

TEST(Words, AWordAtAnOffsetIsZeroUnlessWhollyInside) {
    const std::array<uint8_t, 5> in{0x01, 0x02, 0x03, 0x04, 0x05};
    EXPECT_EQ(bytes::wordAt(in, 0), 0x0201);
    EXPECT_EQ(bytes::wordAt(in, 3), 0x0504);
    EXPECT_EQ(bytes::wordAt(in, 4), 0);  // one byte left
    EXPECT_EQ(bytes::wordAt(in, SIZE_MAX), 0);
    EXPECT_EQ(bytes::dwordAt(in, 1), 0x05040302u);
    // From offset 2 only 3 of the 4 bytes needed are there.
    EXPECT_EQ(bytes::dwordAt(in, 2), 0u);
    EXPECT_EQ(bytes::wordAt({}, 0), 0);
}

TEST(Words, HalvesSplitAndJoinLowFirst) {
    static_assert(bytes::lowByte(0xA1B2) == 0xB2 && bytes::highByte(0xA1B2) == 0xA1);
    static_assert(bytes::lowWord(0x11223344) == 0x3344 && bytes::highWord(0x11223344) == 0x1122);
    static_assert(bytes::dwordOf(0x3344, 0x1122) == 0x11223344);
    static_assert(bytes::dwordOf(0xFFFF, 0) + 1 == 0x10000);  // a carry reaches the high word
    static_assert(bytes::withLowByte(0xA1B2, 0x07) == 0xA107);
    static_assert(bytes::withHighByte(0xA1B2, 0x07) == 0x07B2);
}
