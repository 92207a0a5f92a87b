// The records the layer answers itself, the board's records, and gets
// that go to the adapter.
#include "adapter/shared/record_types.h"
#include "base/bytes.h"
#include "driver/tests/cxf_fixture.h"

namespace {

using Words = std::vector<uint16_t>;

struct HeldCase {
    uint16_t type;
    // Counts the type word, so 3 leaves room for two value words.
    uint16_t length;
    Words expected;
};

TEST_F(CxfTest, DriverHeldRecordsAreCutToTheCallersLength) {
    // A long length does not pad: 40 still yields the four words of the identity.
    const HeldCase cases[] = {
        {RID_DRV_IDENTITY, 3, {51, 2}},
        {RID_DRV_IDENTITY, 40, {51, 2, 7, 64}},
        {RID_DRV_SUP_RANGE, 6, {0, 5, 51, 7, 7}},
        {RID_DRV_ACT_RANGES_PRI, 127, {1, 3, 2, 1, 1, 1, 1, 2}},
        {RID_DRV_ACT_RANGES_STA, 6, {1, 4, 1, 8, 12}},
        {RID_DRV_ACT_RANGES_HSI, 63, {1, 6, 0, 0, 0, 1, 1, 2, 2, 1, 1, 3, 1, 1}},
        {RID_DRV_ACT_RANGES_USB_LOADER, 6, {1, 26, 1, 1, 1}},
        {RID_DRV_ACT_RANGES_USB_BOARD, 2, {1}},
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.type);
        uint16_t result = 0xFF;
        const LTV answer = get(c.type, c.length, &result);  // no adapter needed
        // Cutting a record the driver holds counts as success, unlike a cut adapter or board
        // record, which gives CXF_ERR_LEN.
        EXPECT_EQ(result, CXF_SUCCESS);
        EXPECT_EQ(answer, (LTV{c.type, c.expected}));
    }
    EXPECT_TRUE(adapter.log.empty());
}

TEST_F(CxfTest, WarningRecordNeedsThreeWords) {
    ifb.f.warnings = 0x05;
    ifb.f.errors = 0x02;
    uint16_t result;
    // Length 2 has room for the warnings but not for the errors; the part that fits is delivered
    // together with the length error.
    EXPECT_EQ(get(RID_WARNING, 2, &result), (LTV{RID_WARNING, {0x05}}));
    EXPECT_EQ(result, CXF_ERR_LEN);
    EXPECT_EQ(get(RID_WARNING, 30, &result), (LTV{RID_WARNING, {0x05, 0x02}}));
    EXPECT_EQ(result, CXF_SUCCESS);
}

TEST_F(CxfTest, ContextImageHoldsFieldsButNoAddress) {
    initialize();
    uint16_t result;
    // The type word plus 128 words, which is the whole image of 256 bytes.
    LTV image = get(RID_IFB_IMAGE, 129, &result);
    EXPECT_EQ(result, CXF_SUCCESS);
    ASSERT_EQ(image.words.size(), 128u);
    const auto bytes = CXFImage(ifb);
    EXPECT_EQ(image.words[0], ifb.f.handle);
    EXPECT_EQ(image.words[1], 64);
    EXPECT_EQ(bytes[4], 9);
    EXPECT_EQ(bytes[6], 0x04);
    EXPECT_EQ(bytes[7], 0x15);
    // After 28 tallies and the overflow count: status, port mask, ring registered.
    EXPECT_EQ(image.words[62], IFB_STATUS_PRESENT);
    // The ring appears as a flag of 1, low word first, and not as its address; the next word is
    // the fixture's ring size.
    EXPECT_EQ(image.words[64] | image.words[65] << 16, 1u);
    EXPECT_EQ(image.words[66], 1024);
    get(RID_IFB_IMAGE, 50, &result);
    EXPECT_EQ(result, CXF_ERR_LEN);
}

TEST_F(CxfTest, TalliesAccumulateAndTheClearingGetAsksForMore) {
    initialize();
    std::array<uint32_t, kIfbAdapterTallies> counters{};
    counters[0] = 0x00010002;
    counters[22] = 7;
    // Added twice, so tally 0 becomes 0x00020004 and tally 22 becomes 14.
    IfbAddTallies(ifb, counters);
    IfbAddTallies(ifb, counters);

    // The type word plus 28 tallies of two words each, low word first, which puts tally 22 at word
    // 44.
    LTV kept = get(RID_TALLIES, 57);
    ASSERT_EQ(kept.words.size(), 56u);
    EXPECT_EQ(kept.words[0], 0x0004);
    EXPECT_EQ(kept.words[1], 0x0002);
    EXPECT_EQ(kept.words[44], 14);
    EXPECT_TRUE(adapter.log.empty());

    LTV cleared = get(RID_TALLIES_CLEAR, 100);
    // The caller gets the totals from before the clearing. The inquiry checked below then asks the
    // adapter for new ones.
    EXPECT_EQ(cleared.words, kept.words);
    EXPECT_EQ(ifb.f.tallies[0], 0u);
    EXPECT_EQ(ifb.f.tallies[22], 0u);
    EXPECT_EQ(adapter.requestsOf(RID_CHIP_COMMAND).at(0).data,
              (Words{CHIP_INQUIRE, RID_TALLIES, 0, 0}));
}

TEST_F(CxfTest, BoardRecordsComeFromTheDescriptorWithinTheCallersLength) {
    // Needed although no request follows: without a present adapter these gets return
    // CXF_ERR_NO_NIC.
    initialize();
    uint16_t result;
    EXPECT_EQ(get(RID_USB_BOARD_IDENTITY, 5, &result),
              (LTV{RID_USB_BOARD_IDENTITY, {25, 1, 1, 0}}));
    EXPECT_EQ(result, CXF_SUCCESS);
    EXPECT_EQ(get(RID_USB_BOARD_IDENTITY, 3, &result), (LTV{RID_USB_BOARD_IDENTITY, {25, 1}}));
    EXPECT_EQ(result, CXF_ERR_LEN);
    // A record missing from the descriptor gives success and an empty value.
    EXPECT_EQ(get(RID_USB_LOADER_ACT_RANGES, 10, &result), (LTV{RID_USB_LOADER_ACT_RANGES, {}}));
    EXPECT_EQ(result, CXF_SUCCESS);
    EXPECT_TRUE(adapter.log.empty());
}

TEST_F(CxfTest, HostileBoardDescriptorIsWalkedWithinItsBytes) {
    initialize();
    const std::vector<std::vector<uint8_t>> boards{
        {},                                          // no descriptor at all
        {0xFF, 0xFF, 6, 0, 0x81, 0x08, 0},           // count beyond the bytes, record cut short
        {8, 0, 0xFF, 0xFF, 0x81, 0x08},              // a length word far beyond the count
        {4, 0, 0, 0, 0x81, 0x08, 1, 1, 1, 1, 1, 1},  // an empty record, then nothing counted
    };
    for (const auto& b : boards) {
        // Assigned directly because setBoardRecord builds only well-formed descriptors, and after
        // control 16 because its board check refuses a missing range. Each malformed descriptor
        // must end like an absent record.
        adapter.board = b;
        uint16_t result;
        EXPECT_EQ(get(RID_USB_BOARD_SUP_RANGE, 6, &result), (LTV{RID_USB_BOARD_SUP_RANGE, {}}));
        EXPECT_EQ(result, CXF_SUCCESS);
    }
}

TEST_F(CxfTest, AdapterRecordsNeedAPresentAdapter) {
    uint16_t result;
    get(0xFD43, 4, &result);
    EXPECT_EQ(result, CXF_ERR_NO_NIC);
    get(RID_USB_BOARD_IDENTITY, 5, &result);
    EXPECT_EQ(result, CXF_ERR_NO_NIC);
    EXPECT_TRUE(adapter.log.empty());
    // No room even for the type word. The length error is reported although the adapter is absent
    // as well, so the length is checked first.
    LTV zero{0xFD43, {}, false};
    EXPECT_EQ(CXFGetInfo(ifb, zero), CXF_ERR_LEN);
}

TEST_F(CxfTest, ParametrizedReadsSendTheirFirstTenWords) {
    initialize();
    // The caller's words serve as parameters, as room for the answer and finally as the answer
    // itself.
    LTV production{RID_PRODUCTION_DATA, Words(1022, 0x5555), true};
    EXPECT_EQ(CXFGetInfo(ifb, production), CXF_SUCCESS);
    LTV small{RID_PRODUCTION_DATA, Words(20, 0x5555), true};
    CXFGetInfo(ifb, small);
    LTV read2{RID_PARAM_READ_2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, true};
    CXFGetInfo(ifb, read2);
    LTV read6{RID_PARAM_READ_6, {1, 2}, true};
    CXFGetInfo(ifb, read6);

    // For production data the layer fills in the first three words itself: 0, the room in words,
    // and 0. The room is capped at 1000, so 1022 is sent as 1000 while 20 stays 20, and the other
    // seven words pass through.
    const auto sent = adapter.log;
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].data,
              (Words{0, 1000, 0, 0x5555, 0x5555, 0x5555, 0x5555, 0x5555, 0x5555, 0x5555}));
    EXPECT_EQ(sent[1].data[1], 20);
    // Twelve words are cut to ten; the two words of the next read are padded with zeros to ten.
    EXPECT_EQ(sent[2].data, (Words{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(sent[3].data, (Words{1, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(production.words, adapter.records[RID_PRODUCTION_DATA]);
}

TEST_F(CxfTest, CallersLengthIsLimitedBeforeTheRequest) {
    initialize();
    adapter.records[0xFD43] = Words(2000, 1);
    uint16_t result;
    const LTV answer = get(0xFD43, 4000, &result);
    // The adapter holds 2000 words and would fit them into 4000 with success, so the length error
    // shows that the room was reduced before the request. 1514 is the type word and 1513 value
    // words.
    EXPECT_EQ(result, CXF_ERR_LEN);
    EXPECT_EQ(answer.length(), 1514);
}

}  // namespace
