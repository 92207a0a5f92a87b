/*
 * Checks the byte cursors on small arrays: byte order, sticky failure, the limits of a sub-reader,
 * and fixed-offset fields that overlap the end.
 */
#include "base/bytes.h"

#include <gtest/gtest.h>

#include <array>

TEST(Bytes, ReaderReadsLittleAndBigEndianWords) {
    const std::array<uint8_t, 8> d{0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xAB, 0xCD};
    bytes::Reader r(d);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.u32(), 0x12345678u);
    EXPECT_EQ(r.u16be(), 0xABCD);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(Bytes, ReaderFailureIsStickyAndYieldsZeros) {
    const std::array<uint8_t, 3> d{1, 2, 3};
    bytes::Reader r(d);
    EXPECT_EQ(r.u16(), 0x0201);
    EXPECT_EQ(r.u16(), 0);  // only one byte left
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.u8(), 0);  // the byte that was there is not handed out after a failure
    EXPECT_TRUE(r.take(0).empty());
}

TEST(Bytes, SubReaderCannotReadPastItsLength) {
    const std::array<uint8_t, 6> d{4, 0, 0xAA, 0xBB, 0xCC, 0xDD};
    bytes::Reader r(d);
    const uint16_t n = r.u16();
    // The leading word, 4, counts its own two bytes, so the body is 4 - 2 = 2 bytes, AA BB.
    bytes::Reader body = r.sub(n - 2);
    EXPECT_EQ(body.u16(), 0xBBAA);
    EXPECT_EQ(body.u8(), 0);
    EXPECT_FALSE(body.ok());
    EXPECT_TRUE(r.ok());
    // The body's failure stays in the body: the parent already stands behind it and reads on.
    EXPECT_EQ(r.u16(), 0xDDCC);

    bytes::Reader hostile(d);
    hostile.u16();
    // Only 4 bytes are left, so the oversized length fails both the new reader and its parent.
    EXPECT_FALSE(hostile.sub(0xFFFF).ok());
    EXPECT_FALSE(hostile.ok());
}

TEST(Bytes, WriterStopsAtTheEndOfItsDestination) {
    std::array<uint8_t, 5> d{};
    bytes::Writer w(d);
    w.u16(0x1234);
    w.u16be(0x5678);
    EXPECT_TRUE(w.ok());
    // One byte is left, too few for a word, so the fifth stays 0.
    w.u16(0xFFFF);
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(d, (std::array<uint8_t, 5>{0x34, 0x12, 0x56, 0x78, 0}));
}

TEST(Bytes, FixedOffsetAccessChecksTheWholeField) {
    std::array<uint8_t, 4> d{};
    EXPECT_TRUE(bytes::store16(d, 2, 0xBEEF));
    EXPECT_FALSE(bytes::store16(d, 3, 1));
    EXPECT_FALSE(bytes::store32(d, 1, 1));
    uint16_t v = 0;
    EXPECT_TRUE(bytes::load16(d, 2, v));
    EXPECT_EQ(v, 0xBEEF);
    // Adding 2 to this offset would wrap round to 1, so the check must subtract instead.
    EXPECT_FALSE(bytes::load16(d, SIZE_MAX, v));
}
