// The program's scan table on its own: results entered, aged and freed,
// sorted by every column kind, filtered by network.
#include "monitor/stations/scan_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "base/words.h"
#include "testing/driver_records.h"

namespace monitor {
namespace {

Mac ap(uint8_t last) {
    return Mac{0x00, 0x60, 0x1D, 0x00, 0x00, last};
}

// The defaults describe one good access point, so a test names just the fields it is about.
struct Result {
    uint16_t channel = 6, noise = 20, signal = 60;
    Mac bssid = ap(1);
    uint16_t capability = kCapInfrastructure;
    std::string ssid = "HOME";
    int ssidLength = -1;  // -1: the name's own length
};

std::array<uint8_t, kScanEntryBytes> bytesOf(const Result& r) {
    // The length sent can differ from the name's real one, which lets tests claim more or fewer
    // characters than there are.
    const auto length = static_cast<uint16_t>(r.ssidLength < 0 ? r.ssid.size() : r.ssidLength);
    ScanEntry e = fakes::scanEntryOf(r.channel, r.bssid, r.ssid, length);
    e.noise = r.noise;
    e.signal = r.signal;
    e.beaconInterval = 100;
    e.capability = r.capability;
    return fakes::scanEntryBytes(e);
}

// A ScanResults record as the queue hands it over: length word, type, data.
std::vector<uint16_t> recordOf(const std::vector<Result>& results, int lengthWord = -1) {
    std::vector<uint8_t> data;
    for (const Result& r : results) {
        const auto b = bytesOf(r);
        data.insert(data.end(), b.begin(), b.end());
    }
    // The length word counts 16-bit words and includes the type word: a result is 50 bytes or 25
    // words, so three results give 3 * 25 + 1 = 76.
    std::vector<uint16_t> rec{
        static_cast<uint16_t>(lengthWord < 0 ? results.size() * 25 + 1 : lengthWord), 0xF101};
    const auto words = bytes::wordsOf(data);
    rec.insert(rec.end(), words.begin(), words.end());
    return rec;
}

class ScanTableTest : public ::testing::Test {
  protected:
    ScanTableTest() {
        table.setNameSource([](const Mac& mac) {
            return mac[5] == 7 ? std::string("*Lobby") : std::string("Unbekannt");
        });
    }
    void scan(const std::vector<Result>& results) {
        const auto rec = recordOf(results);
        // The byte count leaves out the length and type words, two words of two bytes.
        table.OnScanResults(rec, (rec.size() - 2) * 2);
    }
    int find(const Mac& mac) const {
        for (int i = 0; i < ScanTable::kEntries; ++i)
            if (table.entry(i).bssid == mac) return i;
        return -1;
    }
    // The chain from the head: every slot exactly once, links both ways.
    std::vector<int> order() const {
        // EXPECT is used because ASSERT cannot return from a function with a result. A chain that
        // runs in a circle is cut off one slot past the table's size, and the size check below
        // then fails.
        std::vector<int> out;
        int prev = -1;
        for (int i = table.scanHead(); i != ScanTable::kEnd; i = table.entry(i).next) {
            EXPECT_GE(i, 0);
            EXPECT_LT(i, ScanTable::kEntries);
            EXPECT_EQ(table.entry(i).prev, prev);
            if (out.size() > ScanTable::kEntries) break;
            out.push_back(i);
            prev = i;
        }
        EXPECT_EQ(out.size(), size_t(ScanTable::kEntries));
        EXPECT_EQ(std::set<int>(out.begin(), out.end()).size(), out.size());
        return out;
    }
    std::vector<Mac> usedInOrder() const {
        std::vector<Mac> out;
        for (int i : order())
            if (table.entry(i).used()) out.push_back(table.entry(i).bssid);
        return out;
    }
    ScanTable table;
};

TEST_F(ScanTableTest, AccessPointLeavesAfterTenResultsWithoutIt) {
    struct Case {
        int missing;
        bool backInLast;
        bool stays;
        int missed;
    };
    // Nine results without the access point leave it in place, the tenth frees it. In the third
    // case it is back in the tenth: it is now seen twice, but its missed count stays at 9 and does
    // not start over.
    for (const Case c :
         {Case{9, false, true, 9}, Case{10, false, false, 0}, Case{9, true, true, 9}}) {
        // The reset takes effect with the next scan results, so each case begins with an empty
        // table and ap(1) in slot 0.
        table.RequestTableReset();
        scan({Result{}});
        for (int k = 0; k < c.missing; ++k) scan({Result{.bssid = ap(2)}});
        if (c.backInLast) scan({Result{}, Result{.bssid = ap(2)}});
        const int i = find(ap(1));
        EXPECT_EQ(i >= 0, c.stays) << c.missing << " " << c.backInLast;
        if (i >= 0) {
            EXPECT_EQ(table.entry(i).missedCount, c.missed);
            EXPECT_EQ(table.entry(i).seenCount, c.backInLast ? 2 : 1);
        } else {
            EXPECT_EQ(table.entry(0).apName[0], '\0') << "a freed entry loses its name";
        }
    }
}

TEST_F(ScanTableTest, ResultsWithoutChannelOrAddressChangeNothing) {
    scan({Result{}});
    const ScanTableEntry before = table.entry(0);
    // The first result has the address of slot 0 and a new level, but channel 0: it must not even
    // update an entry that exists. The others must not open a new one.
    for (const Result& r : {Result{.channel = 0, .signal = 90}, Result{.bssid = Mac{}},
                            Result{.channel = 0, .bssid = ap(3)}}) {
        table.BeginScanUpdate();
        table.EnterScanResult(bytesOf(r));
        EXPECT_EQ(table.entry(0).signal, before.signal);
        EXPECT_EQ(find(ap(3)), -1);
        EXPECT_FALSE(table.entry(1).used());
    }
}

TEST_F(ScanTableTest, FirstReportFixesTheNetworkLaterOnesTheLevels) {
    struct Case {
        std::string ssid;
        int length;
        std::string stored;
    };
    // A single blank counts as no name, 40 is cut to the 32 bytes there are, and of 0x0103 just
    // the low byte 3 counts. The last literal ends at its zero byte when it becomes a string, so
    // it is AB with a claimed length of 5.
    for (const Case& c : {Case{" ", 1, ""}, Case{std::string(32, 'N'), 40, std::string(32, 'N')},
                          Case{"ABCDEFGH", 0x0103, "ABC"}, Case{"AB\0CD", 5, "AB"}}) {
        table.InitScanTable();
        table.EnterScanResult(bytesOf(Result{.ssid = c.ssid, .ssidLength = c.length}));
        EXPECT_EQ(std::string(table.entry(0).ssid.data()), c.stored);
    }
    table.EnterScanResult(bytesOf(
        Result{.channel = 11, .noise = 30, .signal = 25, .capability = 2, .ssid = "OTHER"}));
    const ScanTableEntry& e = table.entry(0);
    EXPECT_EQ(e.channel, 6);
    EXPECT_EQ(e.capability, kCapInfrastructure);
    EXPECT_EQ(e.signal, 25);
    // The difference is kept in 16 unsigned bits, so a signal below the noise wraps: 25 - 30 is
    // stored as 65531.
    EXPECT_EQ(e.snr, uint16_t(25 - 30));
    EXPECT_EQ(e.seenCount, 2);
    EXPECT_STREQ(e.apName.data(), "Unbekannt");
    table.EnterScanResult(bytesOf(Result{.bssid = ap(7)}));
    EXPECT_STREQ(table.entry(1).apName.data(), "*Lobby");
}

TEST_F(ScanTableTest, FullTableTakesNoNewAccessPoint) {
    // The last byte runs from 1 up, so slot 127 ends in 128. The leading 0x02 keeps these
    // addresses apart from ap(200), which therefore is really new and finds no room.
    for (int i = 0; i < ScanTable::kEntries; ++i)
        table.EnterScanResult(
            bytesOf(Result{.bssid = Mac{0x02, 0, 0, 0, uint8_t(i >> 8), uint8_t(i + 1)}}));
    table.EnterScanResult(bytesOf(Result{.bssid = ap(200)}));
    EXPECT_EQ(find(ap(200)), -1);
    EXPECT_EQ(table.entry(127).bssid[5], 128);
}

TEST_F(ScanTableTest, SortOrdersUsedEntriesByKeyAndFreeOnesLast) {
    // The first result's access point ages out of slot 0, so a free entry
    // leads the chain before the first sort.
    scan({Result{.bssid = ap(9)}});
    const std::vector<Result> four{Result{.channel = 11, .noise = 10, .signal = 40, .bssid = ap(4)},
                                   Result{.channel = 1, .noise = 40, .signal = 70, .bssid = ap(2)},
                                   Result{.channel = 3, .noise = 5, .signal = 50, .bssid = ap(7)},
                                   Result{.channel = 6, .noise = 30, .signal = 80, .bssid = ap(1)}};
    for (int k = 0; k < ScanTable::kMaxAge; ++k) scan(four);
    ASSERT_EQ(find(ap(9)), -1);  // slot 0 is free again, at the head
    struct Case {
        int kind;
        std::vector<uint8_t> order;  // last address bytes
    };
    // SNRs: ap4 30, ap2 30, ap7 45, ap1 50; names "*Lobby" for ap7, else
    // "Unbekannt". Ties keep the order of the sort before.
    const std::vector<Case> cases{
        {1, {1, 2, 4, 7}},  {2, {7, 1, 2, 4}}, {3, {1, 7, 2, 4}}, {6, {1, 7, 2, 4}},
        {12, {1, 7, 2, 4}}, {4, {1, 2, 7, 4}}, {5, {1, 2, 7, 4}}, {8, {1, 2, 7, 4}},
        {9, {2, 7, 1, 4}},  {0, {2, 7, 1, 4}},
    };
    // The cases run one after another on the same table, so a row's ties depend on the row before
    // it; moving a row changes what is expected. Kind 2 puts ap7 first because a star sorts before
    // U, and the other three keep the order 1, 2, 4 from kind 1.
    for (const Case& c : cases) {
        table.SortScanTable(c.kind);
        std::vector<uint8_t> got;
        for (const Mac& m : usedInOrder()) got.push_back(m[5]);
        EXPECT_EQ(got, c.order) << "kind " << c.kind;
        // Walking the chain also checks that the sort left all links whole, free slots included.
        const std::vector<int> o = order();
        EXPECT_TRUE(
            std::all_of(o.begin(), o.begin() + 4, [&](int i) { return table.entry(i).used(); }))
            << "kind " << c.kind;
    }
}

TEST_F(ScanTableTest, FilterKeepsTheSelectedNetworkInTableOrder) {
    scan({Result{.bssid = ap(1)}, Result{.bssid = ap(2), .ssid = "CAFE"}, Result{.bssid = ap(3)},
          Result{.bssid = ap(4), .ssid = ""}});
    struct Case {
        std::string network;
        std::vector<int> entries;
    };
    for (const Case& c :
         {Case{"HOME", {0, 2}}, Case{"CAFE", {1}}, Case{"", {3}}, Case{"NONE", {}}}) {
        // An empty name selects the entries without a network name, not the whole table. The list
        // holds slot numbers and ends with -1, also when nothing matches.
        table.SetSelectedNetwork(c.network);
        ASSERT_EQ(table.FilterScanTable(), int(c.entries.size()));
        for (size_t k = 0; k < c.entries.size(); ++k)
            EXPECT_EQ(table.filteredEntries()[k], c.entries[k]);
        EXPECT_EQ(table.filteredEntries()[c.entries.size()], -1);
    }
    EXPECT_TRUE(table.SelectNetworkOf(1));
    EXPECT_EQ(table.SelectedNetwork(), "CAFE");
    // A slot number out of range is refused and leaves the selection as it was.
    EXPECT_FALSE(table.SelectNetworkOf(-1));
    EXPECT_EQ(table.SelectedNetwork(), "CAFE");
}

TEST_F(ScanTableTest, RecordEntriesAreBoundByItsLengthAndTheBytesReturned) {
    const std::vector<Result> three{Result{.bssid = ap(1)}, Result{.bssid = ap(2)},
                                    Result{.bssid = ap(3)}};
    struct Case {
        int lengthWord;
        size_t bytes;
        size_t taken;
    };
    // The smaller of the two bounds wins, and just whole entries count: 149 bytes hold two of 50,
    // and a length of 51 gives (51 - 1) / 25 = 2. Length 0 must give none, although taking off the
    // type word would go below zero.
    for (const Case c : {Case{76, 150, 3}, Case{1000, 150, 3}, Case{76, 149, 2}, Case{51, 150, 2},
                         Case{0, 150, 0}, Case{1, 150, 0}}) {
        table.RequestTableReset();
        const auto rec = recordOf(three, c.lengthWord);
        // The call returns true when it carried out a reset that was asked for, and false at the
        // end of the test, where none was.
        EXPECT_TRUE(table.OnScanResults(rec, c.bytes));
        EXPECT_EQ(table.scanCountdown, 4);
        size_t used = 0;
        for (int i = 0; i < ScanTable::kEntries; ++i) used += table.entry(i).used();
        EXPECT_EQ(used, c.taken) << c.lengthWord << " " << c.bytes;
    }
    // Without a reset asked for, the table keeps what it had.
    const auto rec = recordOf({Result{.bssid = ap(8)}});
    EXPECT_FALSE(table.OnScanResults(rec, 50));
    EXPECT_NE(find(ap(8)), -1);
}

}  // namespace
}  // namespace monitor
