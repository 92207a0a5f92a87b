/*
 * Checks how records are carried as bytes: a little-endian length word, a type word, then the
 * value words. Records go out through writeLtv, into a growing Builder or a fixed Writer, and come
 * back through readLtv on a Reader. The refusal tests check that a rejected read marks its reader
 * failed and that a rejected write leaves its target untouched.
 */
#include "adapter/shared/ltv.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

TEST(Ltv, RecordsWrittenBackToBackReadBackInOrder) {
    const std::vector<LTV> records{
        {0xFC03, {11}, true},
        {0xFC02, {}, true},  // length 1: the type alone
        LTV::notAvailable(0xFD20),
        {0x0820, {1, 2, 3, 0xFFFF}, true},
    };
    bytes::Builder b;
    for (const auto& rec : records) ASSERT_TRUE(writeLtv(b, rec));
    EXPECT_EQ(b.data()[0], 2);   // length word counts the type word
    // The first record takes 6 bytes (length, type, one value) and the second 4 (length, type), so
    // the third starts at 10.
    EXPECT_EQ(b.data()[10], 0);  // the not-available record's length word

    bytes::Reader r(b.data());
    for (const auto& rec : records) EXPECT_EQ(readLtv(r), rec);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(Ltv, ReaderRefusesRecordsThatDoNotFit) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t maxValueWords;
    };
    // In the second case length 3 promises two value words after the type, but only one is there.
    // In the last, three words are present and the limit is 2.
    const Case cases[] = {
        {"head cut short", {2, 0, 0x03}, kLtvMaxValueWords},
        {"length claims a word more than is there", {3, 0, 0x03, 0xFC, 1, 0}, kLtvMaxValueWords},
        {"hostile length word", {0xFF, 0xFF, 0x03, 0xFC, 1, 0}, kLtvMaxValueWords},
        {"more words than the destination holds", {4, 0, 0x03, 0xFC, 1, 0, 2, 0, 3, 0}, 2},
    };
    for (const auto& c : cases) {
        bytes::Reader r(c.bytes);
        EXPECT_FALSE(readLtv(r, c.maxValueWords)) << c.what;
        EXPECT_FALSE(r.ok()) << c.what;
    }
}

TEST(Ltv, WriterRefusesWhatALengthWordCannotDescribeAndWritesNothing) {
    std::array<uint8_t, 6> small{};
    bytes::Writer w(small);
    // Length 2, type 2 and three words of 2 bytes each make 10, against 6 in the buffer.
    EXPECT_FALSE(writeLtv(w, LTV{0xFC01, {1, 2, 3}, true}));  // needs 10 bytes
    EXPECT_EQ(small, (std::array<uint8_t, 6>{}));

    std::array<uint8_t, 16> room{};
    bytes::Writer w2(room);
    EXPECT_FALSE(writeLtv(w2, LTV{0xFC01, {1}, false}));  // words on a not-available record
    bytes::Builder b;
    EXPECT_FALSE(writeLtv(b, LTV{0xFC01, std::vector<uint16_t>(kLtvMaxValueWords + 1), true}));
    EXPECT_EQ(b.size(), 0u);
}

TEST(Ltv, ByteValuesPackLittleEndianAndPadAnOddByte) {
    const std::array<uint8_t, 3> ssid{'a', 'b', 'c'};
    const LTV rec = ltvFromBytes(0xFC02, ssid);
    // 'a' (0x61) goes into the low byte and 'b' (0x62) into the high one. The odd 'c' gets a zero
    // as its high byte, which ltvValueBytes returns as a fourth byte: the original byte count is
    // not kept.
    EXPECT_EQ(rec.words, (std::vector<uint16_t>{0x6261, 0x0063}));
    EXPECT_EQ(rec.length(), 3);
    EXPECT_EQ(ltvValueBytes(rec), (std::vector<uint8_t>{'a', 'b', 'c', 0}));
}
