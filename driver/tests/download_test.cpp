// The firmware download against the fake adapter: what goes over the wire,
// the plugs, and every failure's code.
#include "driver/cxf/download.h"

#include <gtest/gtest.h>

#include <string_view>

#include "adapter/shared/record_types.h"
#include "driver/tests/cxf_fixture.h"
#include "firmware/crc16.h"

namespace {

using Words = std::vector<uint16_t>;
using Bytes = std::vector<uint8_t>;

// Byte i is seed + i modulo 256, so a test can work out what an untouched byte must be: with seed
// 1, offset 0x30 holds 0x31.
Bytes pattern(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i);
    return b;
}

// A small station image: two segments, the second with a CRC; the MAC
// address and the 0x0110 value plugged into the first, the adapter's
// station identity as an information record into the second.
DownloadImage stationImage() {
    // The first segment covers 0x00010000 to 0x000103E7 (1000 bytes), the second 0x00020000 to
    // 0x0002003F. Plug addresses are absolute, so 0x00010010 is offset 0x10 in the first; plug
    // lengths are in bytes.
    DownloadImage image;
    image.segments = {{0x00010000, false, pattern(1000, 1)}, {0x00020000, true, pattern(64, 7)}};
    image.startAddress = 0x00010040;
    image.productionPlugs = {
        {0x0101, 0x00010010, 6}, {0x0110, 0x00010020, 4}, {0xFF10, 0x00010030, 2}};
    image.infoPlugs = {{RID_STA_IDENTITY, 0x00020004, 16}};
    image.compatibility = {
        {0xFD22, {1, 1, 1, 1, 1}}, {0xFD23, {1, 2, 1, 1, 1}}, {0xFD21, {0, 4, 1, 8, 8}}};
    image.identity = {kImageKindStation, {31, 2, 8, 42}};
    image.defaultRecords = {3, 0x0108, 0xAAAA, 0xBBBB};
    return image;
}

// Low byte first: 0x5402, 0x064E, 0x0130 become 02 54 4E 06 30 01.
Bytes le(std::initializer_list<uint16_t> words) {
    Bytes b;
    for (uint16_t w : words) {
        b.push_back(static_cast<uint8_t>(w));
        b.push_back(static_cast<uint8_t>(w >> 8));
    }
    return b;
}

void place(Bytes& b, size_t at, const Bytes& v) {
    std::copy(v.begin(), v.end(), b.begin() + at);
}

class DownloadTest : public CxfTest {
  protected:
    // A download on an IFB not marked present ends with code 5, so initialization comes first. The
    // identity set last is what the adapter reports once an image has been loaded, which tells the
    // old version 40 from the new 42.
    void SetUp() override {
        CxfTest::SetUp();
        initialize();
        adapter.identityAfterDownload = {31, 2, 8, 42};
    }
    uint16_t download(const DownloadImage& image) {
        // The driver's own range record, which the download holds against the adapter's, has to be
        // read first; length 127 leaves room for 126 data words.
        const LTV pri = get(RID_DRV_ACT_RANGES_PRI, 127);
        return CXFDownload(ifb, pri, image);
    }
};

TEST_F(DownloadTest, StationImageIsPluggedSentAndReportedByTheAdapter) {
    const DownloadImage image = stationImage();
    ASSERT_EQ(download(image), CXF_SUCCESS);
    EXPECT_TRUE(adapter.downloadComplete);
    EXPECT_EQ(adapter.startAddress, 0x00010040u);
    ASSERT_EQ(adapter.loaded.size(), 2u);

    Bytes first = pattern(1000, 1);
    place(first, 0x10, le({0x5402, 0x064E, 0x0130}));  // the MAC address
    place(first, 0x20, le({0x1111, 0x2222}));
    EXPECT_EQ(adapter.loaded[0].address, 0x00010000u);
    EXPECT_EQ(adapter.loaded[0].bytes, first);
    EXPECT_EQ(adapter.loaded[0].chunks, (std::vector<size_t>{256, 256, 256, 232}));

    Bytes second = pattern(64, 7);
    // The record fills 12 of the plug's 16 bytes, so the pattern stays in the last 4. Version 40
    // is the identity before the download, not the image's 42.
    place(second, 4, le({5, RID_STA_IDENTITY, 31, 2, 8, 40}));  // whole record, as read before
    // The CRC covers the 62 bytes before it, plugs included, so it has to be worked out after the
    // record is in place; it takes the segment's last two bytes, low byte first.
    const uint16_t crc = fw::crc16Arc(std::span(second).first(62));
    second[62] = static_cast<uint8_t>(crc);
    second[63] = static_cast<uint8_t>(crc >> 8);
    EXPECT_EQ(adapter.loaded[1].address, 0x00020000u);
    EXPECT_EQ(adapter.loaded[1].bytes, second);

    // The descriptor handed in is left as it was: the plugs went into a copy.
    EXPECT_EQ(image.segments[0].bytes, pattern(1000, 1));

    CXFControl(ifb, CXF_CTL_INITIALIZE);
    EXPECT_EQ(ifb.stationVersion(), 8 * 256 + 42);
}

TEST_F(DownloadTest, AccessPointImageIsSent) {
    DownloadImage image = stationImage();
    image.identity = {kImageKindAccessPoint, {331, 1, 8, 42}};
    // Drops the 0xFD21 entry, the last one, which an access point image does without.
    image.compatibility.pop_back();
    CXFPutInfo(ifb, LTV{RID_AP_FLAG, {1}});
    EXPECT_EQ(download(image), CXF_SUCCESS);
    EXPECT_TRUE(adapter.downloadComplete);
}

TEST_F(DownloadTest, RecordsAreReadInOrderBeforeAnythingIsPut) {
    ASSERT_EQ(download(stationImage()), CXF_SUCCESS);
    Words order;
    for (const auto& r : adapter.log) {
        // Stops at the first put: a put sent too early would cut the list short and fail the
        // comparison.
        if (!r.get) break;
        order.push_back(r.type);
    }
    // The driver's own records (0x0823, 0x0826 to 0x082A) are answered here.
    const Words expected{0x0800, 0x0800, 0xFD00, 0xFD03, 0xFD02, 0xFD0B, 0xFD20,
                         0xFD09, 0xFD0C, 0xFD21, 0xFD0D, 0xFD04, 0xFD22, 0xFD23,
                         0xFC01, 0xFD01, 0xFD0A, 0xFDC0, 0xFD20};
    EXPECT_EQ(order, expected);
}

struct ChunkCase {
    uint16_t chunk;
    size_t segment;
    std::vector<size_t> chunks;  // bytes per 0x0854, padded to words
};

// 255 is rounded down to 254, so 600 bytes go as 254 + 254 + 92; with 2040, a 2041-byte segment
// leaves one byte over, sent as 2.
TEST_F(DownloadTest, ChunksFollowTheAdaptersSizeEvenWhenOdd) {
    const ChunkCase cases[] = {
        {256, 1000, {256, 256, 256, 232}},
        {255, 600, {254, 254, 92}},  // odd size rounded down to even
        {100, 7, {8}},               // an odd last byte padded
        {2040, 2041, {2040, 2}},
    };
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(c.chunk);
        adapter.records[RID_DOWNLOAD] = {0x0100, 0, c.chunk};
        adapter.loaded.clear();
        DownloadImage image = stationImage();
        image.segments = {{0x00010000, false, pattern(c.segment, 3)}};
        // The plugs would fail the download: they lie at offsets a 7-byte segment does not have,
        // or in the second segment, which is gone here.
        image.productionPlugs.clear();
        image.infoPlugs.clear();
        ASSERT_EQ(download(image), CXF_SUCCESS);
        ASSERT_EQ(adapter.loaded.size(), 1u);
        EXPECT_EQ(adapter.loaded[0].chunks, c.chunks);
        Bytes sent = adapter.loaded[0].bytes;
        sent.resize(c.segment);
        EXPECT_EQ(sent, pattern(c.segment, 3));
    }
}

// arrange spoils one thing in an otherwise good download; anythingPut tells whether the failure
// comes before the first put or after something has already gone to the adapter.
struct FailureCase {
    const char* name;
    std::function<void(FakeAdapter&, IFB&, DownloadImage&)> arrange;
    uint16_t result;
    bool anythingPut;
};

class DownloadFailureTest : public DownloadTest,
                            public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DownloadFailureTest, EndsWithItsCode) {
    const FailureCase& c = GetParam();
    DownloadImage image = stationImage();
    c.arrange(adapter, ifb, image);
    EXPECT_EQ(download(image), c.result);
    EXPECT_EQ(puts() > 0, c.anythingPut);
    EXPECT_FALSE(adapter.downloadComplete);
}

void corruptCrc(FakeAdapter& a, IFB&, DownloadImage&) {
    a.records[RID_PRODUCTION_DATA].back() ^= 1;
}

// The codes sort the failures: 5 for no adapter, 138 for production plugs, 139 for information
// plugs, 145 for production data that times out, 147 for an unknown kind, 146 for the rest. A plug
// must lie wholly inside a segment: 4 bytes at 0x000103E6 would reach 0x000103E9, past the first
// segment's last byte at 0x000103E7.
INSTANTIATE_TEST_SUITE_P(
    Codes, DownloadFailureTest,
    ::testing::Values(
        FailureCase{"BadProductionDataCrc", corruptCrc, 146, false},
        FailureCase{"NoEndRecord",
                    [](FakeAdapter& a, IFB&, DownloadImage&) {
                        a.records[RID_PRODUCTION_DATA] = {3, 0x0101, 1, 2};
                    },
                    146, false},
        FailureCase{"ProductionDataTimesOut",
                    [](FakeAdapter& a, IFB&, DownloadImage&) {
                        a.failures[RID_PRODUCTION_DATA] = CXF_ERR_TIME_OUT;
                    },
                    145, false},
        FailureCase{"AdapterGone",
                    [](FakeAdapter& a, IFB&, DownloadImage&) {
                        a.failures[RID_PRODUCTION_DATA] = CXF_ERR_NO_NIC;
                    },
                    5, false},
        FailureCase{"NotPresent", [](FakeAdapter&, IFB& i, DownloadImage&) { i.f.status = 0; }, 5,
                    false},
        FailureCase{
            "IncompatibleFlagged",
            [](FakeAdapter&, IFB& i, DownloadImage&) { i.f.status |= IFB_STATUS_INCOMP_PRI; }, 146,
            false},
        FailureCase{"PrimaryRangeMismatch",
                    [](FakeAdapter& a, IFB&, DownloadImage&) {
                        a.records[RID_PRI_SUP_RANGE] = {0, 3, 2, 2, 3};
                    },
                    146, false},
        FailureCase{"UnknownKind",
                    [](FakeAdapter&, IFB&, DownloadImage& m) { m.identity.type = 0x1234; }, 147,
                    false},
        FailureCase{"MfiMismatch",
                    [](FakeAdapter& a, IFB&, DownloadImage&) {
                        a.records[0xFD0C] = {0, 1, 2, 1, 1};
                    },
                    146, false},
        FailureCase{"CfiSlotMissing",
                    [](FakeAdapter&, IFB&, DownloadImage& m) {
                        m.compatibility.erase(m.compatibility.begin() + 1);
                    },
                    146, false},
        FailureCase{"ChunkSizeZero",
                    [](FakeAdapter& a, IFB&, DownloadImage&) {
                        a.records[RID_DOWNLOAD] = {0x0100, 0, 0};
                    },
                    146, false},
        FailureCase{"ChunkSizeOne",
                    [](FakeAdapter& a, IFB&, DownloadImage&) {
                        // Odd sizes are rounded down, so 1 becomes 0 and could not carry anything
                        // either.
                        a.records[RID_DOWNLOAD] = {0x0100, 0, 1};
                    },
                    146, false},
        FailureCase{
            "RangeReadTimesOut",
            [](FakeAdapter& a, IFB&, DownloadImage&) { a.failures[0xFD23] = CXF_ERR_TIME_OUT; },
            146, false},
        FailureCase{"ProductionPlugMissing",
                    [](FakeAdapter&, IFB&, DownloadImage& m) {
                        // 0x0130 is not among the image's default records, so there is nothing to
                        // fall back on.
                        m.productionPlugs.push_back({0x0130, 0x00010040, 2});
                    },
                    138, false},
        FailureCase{"ProductionPlugOneWordShort",
                    [](FakeAdapter&, IFB&, DownloadImage& m) { m.productionPlugs[1].length = 2; },
                    138, false},
        FailureCase{
            "ProductionPlugOutsideSegments",
            [](FakeAdapter&, IFB&, DownloadImage& m) { m.productionPlugs[1].address = 0x000103E6; },
            138, false},
        FailureCase{"InfoRecordLongerThanPlug",
                    [](FakeAdapter&, IFB&, DownloadImage& m) { m.infoPlugs[0].length = 10; }, 139,
                    false},
        FailureCase{"LaterPlugDoesNotClearError",
                    [](FakeAdapter&, IFB&, DownloadImage& m) {
                        // The identity record takes 12 bytes, two words of header and four of
                        // data, so 10 is too short. The plug added after it points into no
                        // segment; the code must still be 139.
                        m.infoPlugs[0].length = 10;
                        m.infoPlugs.push_back({RID_STA_IDENTITY, 0x00030000, 16});
                    },
                    139, false},
        FailureCase{
            "InfoPlugOutsideSegments",
            [](FakeAdapter&, IFB&, DownloadImage& m) { m.infoPlugs[0].address = 0x0002003C; }, 139,
            false},
        FailureCase{"InfoRecordsOverflowTheArea",
                    [](FakeAdapter& a, IFB&, DownloadImage& m) {
                        a.records[0xFD47] = Words(600, 1);
                        // Each record needs 602 words, 1204 bytes, so the 2000 of each plug is not
                        // the limit. The two together are too much for the area that collects
                        // them, which ends in 146 and not 139.
                        m.infoPlugs = {{0xFD47, 0x00010000, 2000}, {0xFD47, 0x00010000, 2000}};
                    },
                    146, false},
        FailureCase{
            "SegmentPutFails",
            [](FakeAdapter& a, IFB&, DownloadImage&) { a.failures[RID_DL_DATA] = CXF_ERR_BUSY; },
            146, true},
        FailureCase{
            "EndPutTimesOut",
            [](FakeAdapter& a, IFB&, DownloadImage&) { a.failures[RID_DL_END] = CXF_ERR_TIME_OUT; },
            146, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadTest, PlugsPreferTheNewerRecordAndFallBackToDefaults) {
    // Holds both 0x0110 and the newer 0x0111, whose value is the one plugged, but neither 0xFF10
    // nor 0x0108.
    adapter.records[RID_PRODUCTION_DATA] =
        productionData({{0x0101, 1, 2, 3}, {0x0110, 0x1111, 0x2222}, {0x0111, 0x3333, 0x4444}});
    DownloadImage image = stationImage();
    image.productionPlugs.push_back({0x0108, 0x00010050, 4});  // the adapter has none: the default
    ASSERT_EQ(download(image), CXF_SUCCESS);
    const Bytes& sent = adapter.loaded.at(0).bytes;
    EXPECT_EQ(Bytes(sent.begin() + 0x20, sent.begin() + 0x24), le({0x3333, 0x4444}));
    EXPECT_EQ(Bytes(sent.begin() + 0x50, sent.begin() + 0x54), le({0xAAAA, 0xBBBB}));
    // The missing optional code 0xFF10 left its bytes alone.
    EXPECT_EQ(Bytes(sent.begin() + 0x30, sent.begin() + 0x32), Bytes({0x31, 0x32}));
}

// Two downloads run as tasks on one scheduler. order notes whose download record arrives, 1 or 2,
// and the sleep in each request lets the other task run, so without mutual exclusion the numbers
// would mix.
TEST_F(DownloadTest, DownloadsOfTwoAdaptersDoNotOverlap) {
    FakeAdapter other;
    other.identityAfterDownload = {31, 2, 8, 42};
    IFB otherIfb{other};
    std::vector<int> order;
    // Each answer takes a little while, so both downloads are in flight together.
    adapter.onRequest = [&](uint16_t type, bool get) {
        if (type >= RID_DL_START && type <= RID_DL_END) order.push_back(1);
        sched::Scheduler::sleep(sched::ms(5));
    };
    other.onRequest = [&](uint16_t type, bool get) {
        if (type >= RID_DL_START && type <= RID_DL_END) order.push_back(2);
        sched::Scheduler::sleep(sched::ms(5));
    };
    uint16_t results[2] = {0xFF, 0xFF};
    auto run = [&](IFB& i, uint16_t& result) {
        // The returned lambda outlives this call; its captures refer to the IFB and the result
        // slot themselves, which live until scheduler.run() is done.
        return [&] {
            CXFConnect(i, 0);
            CXFControl(i, CXF_CTL_INITIALIZE);
            LTV pri{RID_DRV_ACT_RANGES_PRI, Words(126), true};
            CXFGetInfo(i, pri);
            result = CXFDownload(i, pri, stationImage());
        };
    };
    scheduler.spawn(run(ifb, results[0]));
    scheduler.spawn(run(otherIfb, results[1]));
    scheduler.run();
    EXPECT_EQ(results[0], CXF_SUCCESS);
    EXPECT_EQ(results[1], CXF_SUCCESS);
    // Each adapter's download puts form one run: the other's never come between.
    int changes = 0;
    // One change, from 1s to 2s or the reverse, means two unbroken runs; more would mean
    // interleaving.
    for (size_t i = 1; i < order.size(); ++i) changes += order[i] != order[i - 1];
    EXPECT_EQ(changes, 1);
    // Per adapter 9 puts: the start, one for each of the 2 segments, 4 chunks of the first, 1 of
    // the second, and the end.
    EXPECT_EQ(order.size(), 2 * (1 + 2 + 4 + 1 + 1u));
}

// 0xBB3D is the well-known check value of CRC-16/ARC for the digits 1 to 9.
TEST(Crc16Arc, KnownValues) {
    const std::pair<std::string_view, uint16_t> cases[] = {
        {"123456789", 0xBB3D}, {"abc", 0x9738}, {"", 0}};
    for (const auto& [text, crc] : cases) {
        const auto* p = reinterpret_cast<const uint8_t*>(text.data());
        EXPECT_EQ(fw::crc16Arc({p, text.size()}), crc) << text;
    }
}

// The words are role, identifier, then triples of variant, bottom and top.
struct MatchCase {
    Words actor;
    Words supplier;
    bool match;
};

// A match needs an actor triple and a supplier triple of the same variant with overlapping
// bottom-to-top ranges. In the fourth case role 0 turns 0x0200, 0x0100, 0x0200 into variant 2, 1
// to 2, which meets the supplier's variant 2, 1 to 1. In the fifth the supplier's bottom 0x0100
// has low byte 0, so the high bytes give variant 1, 1 to 1.
TEST(DownloadRanges, BytewiseMatchPicksTheBytesByRoleAndBottom) {
    const MatchCase cases[] = {
        {{1, 3, 2, 1, 1, 1, 1, 2}, {0, 3, 1, 1, 1}, true},  // actor low bytes, supplier low bytes
        {{1, 3, 2, 1, 1}, {0, 3, 1, 1, 1}, false},          // another variant
        {{1, 3, 0x0102, 0x0101, 0x0101}, {0, 3, 2, 1, 1}, true},  // only the low bytes count
        {{0, 3, 0x0200, 0x0100, 0x0200}, {0, 3, 2, 1, 1}, true},  // role 0: high bytes
        {{1, 3, 1, 1, 1}, {0, 3, 0x0100, 0x0100, 0x0100}, true},  // bottom's low byte 0: high bytes
        {{1, 3, 1, 2, 3}, {0, 3, 1, 4, 5}, false},                // no overlap
        {{1, 3}, {0, 3, 1, 1, 1}, false},                         // no triple
        {{1, 3, 1, 1, 1}, {}, false},                             // no supplier record
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(downloadRangesMatch(LTV{0x0828, c.actor}, LTV{0xFD03, c.supplier}), c.match)
            << ::testing::PrintToString(c.actor) << " vs " << ::testing::PrintToString(c.supplier);
}

}  // namespace
