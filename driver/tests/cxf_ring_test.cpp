// The message ring: order, cutting, overflow, wrapping and the filter copies.
#include "adapter/shared/record_types.h"
#include "driver/tests/cxf_fixture.h"

namespace {

using Words = std::vector<uint16_t>;

// Word i holds from + i, so the last value of a cut record shows how many words were kept; sums
// past 0xFFFF wrap to 0.
Words counting(size_t n, uint16_t from = 1) {
    Words w(n);
    for (size_t i = 0; i < n; ++i) w[i] = static_cast<uint16_t>(from + i);
    return w;
}

TEST_F(CxfTest, RingReturnsRecordsInOrderUnderTheirOwnTypes) {
    CXFQueueRecord(ifb, RID_DIAGNOSE, Words{0, 0});
    CXFQueueRecord(ifb, 0xF200, Words{1});
    EXPECT_EQ(put(RID_RING_POST, {9, 8, 7}), CXF_SUCCESS);
    EXPECT_EQ(get(RID_MESSAGE_QUEUE, 100), (LTV{RID_DIAGNOSE, {0, 0}}));
    EXPECT_EQ(get(RID_MESSAGE_QUEUE, 100), (LTV{0xF200, {1}}));
    EXPECT_EQ(get(RID_MESSAGE_QUEUE, 100), (LTV{RID_RING_POST, {9, 8, 7}}));
    EXPECT_EQ(get(RID_MESSAGE_QUEUE, 100), (LTV{RID_MESSAGE_QUEUE, {}}));
    EXPECT_EQ(ifb.f.ringOverflow, 0u);
}

TEST_F(CxfTest, LongRingRecordIsCutToTheCallerAndTheRestSkipped) {
    CXFQueueRecord(ifb, RID_SCAN_RESULTS, counting(800));
    // A length counts the type word too: asking for 64 leaves room for 63 of the 800 data words,
    // and the next get must find the ring empty, not word 64.
    const LTV first = get(RID_MESSAGE_QUEUE, 64);
    EXPECT_EQ(first, (LTV{RID_SCAN_RESULTS, counting(63)}));
    EXPECT_EQ(get(RID_MESSAGE_QUEUE, 64), (LTV{RID_MESSAGE_QUEUE, {}}));
}

TEST_F(CxfTest, RecordThatDoesNotFitIsDroppedAndCounted) {
    std::array<uint16_t, 16> small{};
    CXFRegisterRing(ifb, small);
    // 16 words: a record of length L needs L + 3 of them free.
    CXFQueueRecord(ifb, 0x1111, counting(12));  // L 13: fits exactly
    CXFQueueRecord(ifb, 0x2222, {});            // no room left at all
    EXPECT_EQ(ifb.f.ringOverflow, 1u);
    // Reading the record empties the ring again, so the next one is refused for its size alone: 14
    // + 3 = 17 words against 16.
    EXPECT_EQ(get(RID_MESSAGE_QUEUE, 20), (LTV{0x1111, counting(12)}));
    CXFQueueRecord(ifb, 0x3333, counting(13));  // L 14: one word too many
    EXPECT_EQ(ifb.f.ringOverflow, 2u);
    EXPECT_EQ(get(RID_MESSAGE_QUEUE, 20), (LTV{RID_MESSAGE_QUEUE, {}}));
}

// One round carries 4 + 5 data words and two types, at least 11 of the 16 words, so the second
// round already has to wrap. The start values change with the round, so words left over from an
// earlier one would show.
TEST_F(CxfTest, RingRecordThatWrapsReadsBackWhole) {
    std::array<uint16_t, 16> small{};
    CXFRegisterRing(ifb, small);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        CXFQueueRecord(ifb, 0x0A00, counting(4, static_cast<uint16_t>(10 * round)));
        CXFQueueRecord(ifb, 0x0B00, counting(5, static_cast<uint16_t>(100 * round)));
        EXPECT_EQ(get(RID_MESSAGE_QUEUE, 20),
                  (LTV{0x0A00, counting(4, static_cast<uint16_t>(10 * round))}));
        EXPECT_EQ(get(RID_MESSAGE_QUEUE, 20),
                  (LTV{0x0B00, counting(5, static_cast<uint16_t>(100 * round))}));
    }
    EXPECT_EQ(ifb.f.ringOverflow, 0u);
    EXPECT_EQ(ifb.f.ringNextLength, 0);
}

TEST_F(CxfTest, FilterEntryKeepsTheLatestRecordOfItsType) {
    std::array<uint16_t, 802> scan{};
    std::array<uint16_t, 4> tiny{};
    const std::array<FilterEntry, 3> table{{
        {801, RID_SCAN_RESULTS, scan},
        {100, 0x0822, tiny},  // claims more than its buffer holds
        {0, 0, {}},
    }};
    CXFRegisterFilterTable(ifb, table);
    CXFQueueRecord(ifb, RID_SCAN_RESULTS, counting(900));
    // Word 0 is the length, cut from 901 to the entry's 801; word 1 is the type; data word n lands
    // at index n + 1, so the last index, 801, holds 800.
    EXPECT_EQ(scan[0], 801);
    EXPECT_EQ(scan[1], RID_SCAN_RESULTS);
    EXPECT_EQ(scan[801], 800);
    CXFQueueRecord(ifb, 0x0822, counting(10));
    // The 4-word buffer wins over the claimed 100: length 3 covers the type and the two data words
    // that fit.
    EXPECT_EQ(tiny, (std::array<uint16_t, 4>{3, 0x0822, 1, 2}));
    EXPECT_EQ(ifb.f.ringOverflow, 0u);
}

TEST_F(CxfTest, UnregisteredRingIsEmptyAndCountsWhatArrives) {
    CXFRegisterRing(ifb, {});
    CXFQueueRecord(ifb, 0x1234, Words{1});
    EXPECT_EQ(ifb.f.ringOverflow, 1u);
    EXPECT_EQ(get(RID_MESSAGE_QUEUE, 4), (LTV{RID_MESSAGE_QUEUE, {}}));
}

}  // namespace
