// The scan entry as both tools read it and the networks grouped by name:
// the SSID's counted bytes, the entry count of a record whose length word
// claims more than arrived, and the group and member a report goes to.
#include "adapter/lib/scan_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapter/lib/network_groups.h"
#include "testing/driver_records.h"

namespace {

ScanEntry withSsid(const std::string& bytes, uint16_t length) {
    ScanEntry e;
    std::copy(bytes.begin(), bytes.end(), e.ssid.begin());
    e.ssidLength = length;
    return e;
}

TEST(ScanEntryBytes, ReadInTheRecordsOrderWithLittleEndianWords) {
    std::array<uint8_t, kScanEntryBytes> raw{};
    const uint8_t head[] = {11, 0, 0x28, 0, 0x64, 0, 2, 0, 0, 0, 0, 0x0C, 0x64, 0, 0x01, 0, 4, 1};
    std::copy(std::begin(head), std::end(head), raw.begin());
    raw[18] = 'h';
    raw[49] = 'z';
    const ScanEntry e = readScanEntry(raw);
    EXPECT_EQ(e.channel, 11);
    EXPECT_EQ(e.noise, 0x28);
    EXPECT_EQ(e.signal, 0x64);
    EXPECT_EQ(e.bssid, (Bssid{2, 0, 0, 0, 0, 0x0C}));
    EXPECT_EQ(e.beaconInterval, 0x64);
    EXPECT_EQ(e.capability, 1);
    EXPECT_EQ(e.ssidLength, 0x0104);
    EXPECT_EQ(e.ssid[0], 'h');
    EXPECT_EQ(e.ssid[31], 'z');
    // The tests' builder writes the same bytes.
    EXPECT_EQ(fakes::scanEntryBytes(e), raw);
}

TEST(ScanEntryBytes, TheSsidIsItsCountedBytesUpToAZero) {
    struct Case {
        std::string bytes;
        uint16_t length;
        size_t counted;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"tarnet", 6, 6, "tarnet"},
        {"tarnet", 0x0103, 3, "tar"},  // only the low byte counts
        {"", 0, 0, ""},
        {std::string("ab\0cd", 5), 5, 5, "ab"},
        {std::string(32, 'l'), 200, 32, std::string(32, 'l')},  // never past the field
    };
    for (const Case& c : cases) {
        const ScanEntry e = withSsid(c.bytes, c.length);
        EXPECT_EQ(scanSsidLength(e), c.counted) << c.length;
        EXPECT_EQ(scanSsid(e), c.text) << c.length;
    }
}

TEST(ScanEntryBytes, ARecordHoldsWhatItsLengthClaimsAndItsDataCarry) {
    struct Case {
        uint16_t length;
        size_t dataBytes;
        size_t entries;
    };
    for (const Case& c : std::vector<Case>{{0, 500, 0},
                                           {1, 500, 0},
                                           {25, 500, 0},
                                           {26, 500, 1},
                                           {51, 100, 2},
                                           {51, 99, 1},
                                           {0xFFFF, 150, 3}})
        EXPECT_EQ(scanEntryCount(c.length, c.dataBytes), c.entries)
            << c.length << "/" << c.dataBytes;
}

struct Report {
    std::string name;
    uint8_t last;  // the BSSID's last byte
};

// Every report added; each group as "name:members".
std::vector<std::string> grouped(RepeatedBssid repeats, const std::vector<Report>& reports,
                                 std::vector<NetworkGroups::Place>* places = nullptr) {
    NetworkGroups groups(repeats);
    for (const Report& r : reports) {
        const auto place = groups.add(r.name, Bssid{2, 0, 0, 0, 0, r.last});
        if (places) places->push_back(place);
    }
    std::vector<std::string> out;
    for (size_t g = 0; g < groups.size(); ++g)
        out.push_back(groups.name(g) + ":" + std::to_string(groups.memberCount(g)));
    return out;
}

TEST(NetworkGrouping, GroupsComeInTheOrderTheirNamesFirstCameAndCompareByteForByte) {
    const std::vector<Report> reports = {{"tarnet", 1}, {"", 2}, {"Tarnet", 3},
                                         {"tarnet", 4}, {"", 5}, {"tarnet ", 6}};
    EXPECT_EQ(grouped(RepeatedBssid::kSameMember, reports),
              (std::vector<std::string>{"tarnet:2", ":2", "Tarnet:1", "tarnet :1"}));
}

TEST(NetworkGrouping, ARepeatedAccessPointIsItsOldMemberOrANewOne) {
    const std::vector<Report> reports = {{"tarnet", 1}, {"tarnet", 2}, {"tarnet", 1}};
    std::vector<NetworkGroups::Place> once, each;
    EXPECT_EQ(grouped(RepeatedBssid::kSameMember, reports, &once),
              (std::vector<std::string>{"tarnet:2"}));
    EXPECT_EQ(grouped(RepeatedBssid::kNewMember, reports, &each),
              (std::vector<std::string>{"tarnet:3"}));
    EXPECT_TRUE(once[0].newGroup && once[0].newMember);
    EXPECT_FALSE(once[1].newGroup);
    EXPECT_EQ(once[2].group, 0u);
    EXPECT_EQ(once[2].member, 0u);
    EXPECT_FALSE(once[2].newMember);
    EXPECT_EQ(each[2].member, 2u);
    EXPECT_TRUE(each[2].newMember);
}

// An access point that moves to another network is a member there too:
// members are found within their group only.
TEST(NetworkGrouping, AnAccessPointUnderANewNameJoinsThatGroup) {
    EXPECT_EQ(grouped(RepeatedBssid::kSameMember, {{"alt", 1}, {"neu", 1}}),
              (std::vector<std::string>{"alt:1", "neu:1"}));
}

}  // namespace
