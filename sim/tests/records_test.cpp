/*
 * Reads and writes the simulated adapter's records, runs chip commands through record 0x0860, and
 * checks the answers word by word. A record's length counts the type word and the data words. A
 * refused put is answered like a good one, so the tests tell them apart by the violation counters
 * and by reading the state back.
 */
#include <gtest/gtest.h>

#include "firmware/crc16.h"
#include "sim/tests/test_host.h"

namespace {

using namespace sim::test;

// The unnamed namespace keeps this type apart from a Fixture in another test file. The order of
// members matters: dev takes the address of air, and host refers to dev.
struct Fixture {
    sched::Scheduler sch;
    sim::air::Air air{sim::air::defaultScenario()};
    Rq630 dev;
    TestHost host{dev};
    explicit Fixture(AdapterOptions o = {}) : dev(std::move(o), &air) { EXPECT_TRUE(host.open()); }
};

TEST(Records, GetsAnswerWithTheNaturalLengthOrEmpty) {
    Fixture f;
    // A length of 5 is the type and four data words. 0 is the empty answer for a type that is
    // unknown or cannot be read, and asking for one is not a violation.
    struct Case {
        uint16_t type;
        uint16_t length;
    } cases[] = {
        {0xFD20, 5},  {0xFD21, 6}, {0xFD03, 6}, {0xFD09, 6}, {0xFD01, 4}, {0xFC01, 4}, {0xFD86, 4},
        {0xFD41, 18}, {0xFD42, 4}, {0xFD43, 4}, {0xFD44, 2}, {0xFDC6, 6}, {0xFD14, 4}, {0xFD0A, 7},
        {0xFCB0, 0},  {0x0900, 0}, {0x0902, 0}, {0x1234, 0}, {0x0801, 0},
    };
    for (auto c : cases) {
        auto r = f.host.get(c.type);
        ASSERT_TRUE(r) << std::hex << c.type;
        EXPECT_EQ(r->length, c.length) << std::hex << c.type;
    }
    EXPECT_EQ(f.dev.violations().total(), 0u);
    // Station firmware 8.40 resident; its range suits every tool.
    auto sta = f.host.get(0xFD20);
    EXPECT_EQ(sta->data, (std::vector<uint16_t>{31, 2, 8, 40}));
    EXPECT_EQ(f.host.get(0xFD21)->data, (std::vector<uint16_t>{0, 4, 1, 8, 8}));
    // 1, 2, 5.5 and 11 Mbit/s, as the rates and as the profile's and the
    // current rate masks.
    EXPECT_EQ(f.host.get(0xFDC6)->data, (std::vector<uint16_t>{4, 0x0402, 0x160B, 0, 0}));
    // In 0xFDC6 above, a count of 4 is followed by the bytes 2, 4, 11 and 22, low byte first, in
    // units of 500 kbit/s. The mask 0x2B (binary 101011) has one bit set for each of the four
    // rates.
    EXPECT_EQ(f.host.get(0xFD14)->data, (std::vector<uint16_t>{0x0105, 1, 0x2B}));
    for (uint16_t current : {0xFD50, 0xFD51})
        EXPECT_EQ(f.host.get(current)->data, (std::vector<uint16_t>{0x2B})) << std::hex << current;
}

TEST(Records, PutsAreCheckedAndKeptThroughAnInitialize) {
    Fixture f;
    const uint16_t channel[] = {11};
    auto a = f.host.put(0xFC03, channel);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->length, 1);  // {1, type}
    const uint16_t init[] = {0, 0, 0, 0};
    f.host.put(0x0860, init);
    EXPECT_EQ(f.host.get(0xFC03)->data, (std::vector<uint16_t>{11}));
    struct Bad {
        uint16_t type;
        std::vector<uint16_t> data;
        Violation v;
    } bad[] = {
        {0xFD43, {1, 2, 3}, Violation::PutReadOnly},
        {0xFC03, {1, 2}, Violation::PutWrongLength},
        {0xFC02, {3}, Violation::PutWrongLength},
        {0xFC80, {1, 2}, Violation::PutWrongLength},  // not whole addresses
        {0xEEEE, {1}, Violation::PutUnknownRecord},
        {0x0860, {0x0007, 0, 0, 0}, Violation::BadChipCommand},
        {0x0860, {0x0003, 1, 2, 0}, Violation::BadChipCommand},
    };
    for (auto& b : bad) {
        // Both counts must rise by one: a bad put causes a single violation, and of the expected
        // kind.
        const uint64_t before = f.dev.violations().total(), same = f.dev.violations().count(b.v);
        ASSERT_TRUE(f.host.put(b.type, b.data));  // answered all the same
        EXPECT_EQ(f.dev.violations().total(), before + 1) << std::hex << b.type;
        EXPECT_EQ(f.dev.violations().count(b.v), same + 1) << std::hex << b.type;
    }
    EXPECT_EQ(f.host.get(0xFC03)->data, (std::vector<uint16_t>{11}));
    // A bare 0xFC80 reads the group addresses back; keys are write-only.
    const std::vector<uint16_t> groups{0x0001, 0x005E, 0x0100, 0x0001, 0x005E, 0xFA7F};
    f.host.put(0xFC80, groups);
    EXPECT_EQ(f.host.get(0xFC80)->data, groups);
    std::vector<uint16_t> keys(32, 0);
    keys[0] = 5;
    f.host.put(0xFCB0, keys);
    EXPECT_EQ(f.host.get(0xFCB0)->length, 0);
}

TEST(Records, ProductionDataAnswersFromItsFirstWordWithAValidCrc) {
    for (bool bad : {false, true}) {
        Fixture f;
        f.dev.faults().badProductionCrc = bad;
        const uint16_t params[] = {0, 1000, 0, 0, 0, 0, 0, 0, 0, 0};
        auto r = f.host.put(0x0800, params);
        ASSERT_TRUE(r);
        const auto& w = r->data;
        ASSERT_GE(w.size(), 3u);
        EXPECT_EQ(w[1], 0x0001);  // the first record's code: no echo of the parameters
        std::vector<uint8_t> bytes;
        // Unpacks every word but the last, low byte first; the last word is the CRC over those
        // bytes. With the fault switched on the two must differ.
        for (size_t i = 0; i + 1 < w.size(); ++i) {
            bytes.push_back(static_cast<uint8_t>(w[i]));
            bytes.push_back(static_cast<uint8_t>(w[i] >> 8));
        }
        EXPECT_EQ(fw::crc16Arc(bytes) == w.back(), !bad);
        EXPECT_EQ(f.dev.violations().total(), 0u);
    }
}

TEST(Records, ChipCommandResultsComeInTime) {
    Fixture f;
    // Tallies come before the command's answer.
    const uint16_t tallies[] = {0x0011, 0xF100, 0, 0};
    // Sent without waiting for the answer, so the order of arrival of both records can be read
    // from received().
    f.host.sendReliable(0x0860, tallies);
    f.host.run(sched::ms(20));
    std::vector<uint16_t> order;
    for (auto& r : f.host.received())
        if (r.record) order.push_back(r.record->type);
    EXPECT_EQ(order, (std::vector<uint16_t>{0xF100, 0x0860}));
    EXPECT_EQ(f.host.records(0xF100)[0].length, 47);

    const uint16_t empty[17] = {};
    f.host.put(0xFCB2, empty);
    const uint16_t scan[] = {0x0011, 0xF101, 0, 0};
    f.host.put(0x0860, scan);
    auto results = f.host.waitFor(0xF101, sched::ms(200));
    ASSERT_TRUE(results);
    // Takes off the type word and counts entries of 25 words. The zeros put into 0xFCB2 are an
    // SSID of length 0, which matches every network.
    EXPECT_EQ((results->length - 1) / 25, 2);  // both access points of the default air
    EXPECT_EQ(results->data[0], 3);            // channel of the first

    const uint16_t selfTest[] = {0x0003, 0xDC23, 0x23DC, 0};
    f.dev.faults().selfTestResult = 0x0203;
    f.dev.faults().selfTestDetail = 0x0010;
    f.host.put(0x0860, selfTest);
    auto diag = f.host.waitFor(0x0821, sched::ms(500));
    ASSERT_TRUE(diag);
    // The injected values come back as the two data words of 0x0821 and do not count as a
    // violation.
    EXPECT_EQ(diag->data, (std::vector<uint16_t>{0x0203, 0x0010}));
    EXPECT_EQ(f.dev.violations().total(), 0u);
}

TEST(Records, ScanSsidOfAnyReportsEveryNetwork) {
    struct Case {
        std::string ssid;
        int reported;
    };
    for (const Case& c :
         {Case{"", 2}, Case{"ANY", 2}, Case{"any", 2}, Case{"tarnet", 1}, Case{"ANYX", 0}}) {
        Fixture f;
        // The length comes first, then two characters per word, low byte first: "tarnet" gives 6,
        // then 0x6174 for 't' (0x74) and 'a' (0x61). The 16 words after the length hold up to 32
        // characters.
        uint16_t wanted[17] = {static_cast<uint16_t>(c.ssid.size())};
        for (size_t i = 0; i < c.ssid.size(); ++i)
            wanted[1 + i / 2] |= static_cast<uint16_t>(uint8_t(c.ssid[i]) << (i % 2 * 8));
        f.host.put(0xFCB2, wanted);
        const uint16_t scan[] = {0x0011, 0xF101, 0, 0};
        f.host.put(0x0860, scan);
        auto results = f.host.waitFor(0xF101, sched::ms(200));
        ASSERT_TRUE(results);
        // ANY is a wildcard in either case, but just as the whole name, so ANYX finds nothing. The
        // results record still comes then, with no entries.
        EXPECT_EQ((results->length - 1) / 25, c.reported) << c.ssid;
    }
}

// The type-approval commands: 11 words, kept in the register file and the
// transmit and LED state; a register without its write flag or another LED
// pattern is refused and counted.
TEST(Records, TestModeCommandsDriveTheRadioState) {
    Fixture f;
    auto command = [&](std::vector<uint16_t> words) {
        // Callers give the leading words and zeros fill the rest. A failing ASSERT leaves the
        // lambda, not the test.
        words.resize(11);
        ASSERT_TRUE(f.host.put(0x0860, words));
    };
    command({0x0831, 57 | 0x80, 1});
    command({0x0831, 61 | 0x80, 110});
    command({0x0E38});
    EXPECT_EQ(f.dev.mac().testModes().reg(57), 1);
    EXPECT_EQ(f.dev.mac().testModes().reg(61), 110);
    EXPECT_TRUE(f.dev.mac().testModes().transmitting());
    command({0x0F38});
    command({0x0E38});
    command({0x0C38, 3, 0xFFFF});
    // A reference, so the checks after the refused commands below see the current state.
    const sim::rq630::TestModes& t = f.dev.mac().testModes();
    EXPECT_EQ(t.transmitStarts(), 2u);
    EXPECT_EQ(t.transmitStops(), 1u);
    EXPECT_EQ(t.ledTests(), 1u);
    ASSERT_EQ(t.recent().size(), 6u);
    // Register 61 was written by the second command, so index 1 shows that recent() lists the
    // oldest first.
    EXPECT_EQ(t.recent()[1].first, 61);
    EXPECT_EQ(f.dev.violations().total(), 0u);
    EXPECT_EQ(f.dev.stats().testCommands, 6u);

    // 0x1FF contains the write flag 0x80 but also a bit above the low byte, and is refused like
    // the plain 57. The LED command is refused once either of its accepted values, 3 and 0xFFFF,
    // is changed.
    struct Bad {
        std::vector<uint16_t> words;
        Violation v;
    } bad[] = {
        {{0x0831, 57, 9}, Violation::RegisterWithoutFlag},
        {{0x0831, 0x1FF, 9}, Violation::RegisterWithoutFlag},
        {{0x0C38, 3, 0x00FF}, Violation::BadChipCommand},
        {{0x0C38, 2, 0xFFFF}, Violation::BadChipCommand},
        {{0x0D38}, Violation::BadChipCommand},
    };
    for (auto& b : bad) {
        const uint64_t before = f.dev.violations().count(b.v);
        command(b.words);
        EXPECT_EQ(f.dev.violations().count(b.v), before + 1) << std::hex << b.words[0];
    }
    // Register 57 keeps its 1 instead of taking the 9, and refused commands do not add to
    // testCommands.
    EXPECT_EQ(t.reg(57), 1);
    EXPECT_EQ(t.ledTests(), 1u);
    EXPECT_EQ(f.dev.stats().testCommands, 6u);
}

}  // namespace
