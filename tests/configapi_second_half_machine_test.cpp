// The configuration API library's scan, link test, tallies, typed identity
// buffers, compatibility check and profiles, loaded by its path on a whole
// XP machine: the host has entered the real driver, started the installed
// adapter and joined the simulated RQ630 to the default air (Tarnet-AP-1,
// open, channel 3; Tarnet-AP-2, keyed, channel 11). The calls run as a
// tool's thread on the simulated clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/words.h"
#include "configapi/ql_api.h"
#include "configapi/ql_codes.h"
#include "configapi/tests/office_profile.h"
#include "platform/win32/registry_path.h"
#include "testing/simulated_adapter.h"
#include "tests/library_on_machine.h"

namespace {

using configapitest::typedBuffer;

using Plain = uint32_t();
using Number = uint32_t(uint32_t);
using NumberOut = uint32_t(uint32_t*);
using TextSet = uint32_t(const char*, uint32_t);
using TextGet = uint32_t(char*, uint32_t*);

const std::array<uint8_t, 6> kAp1{0x02, 0x54, 0x4E, 0xAA, 0x00, 0x01};
const std::array<uint8_t, 6> kAp2{0x02, 0x54, 0x4E, 0xAA, 0x00, 0x02};

class SecondHalfOnMachine : public configapimachine::LibraryOnMachine {
  public:
    using LibraryOnMachine::call;

  protected:
    uint32_t setText(const char* name, const std::string& text) {
        return call<TextSet>(name, text.c_str(), static_cast<uint32_t>(text.size()));
    }
    TalliesBuffer tallies() {
        auto t = typedBuffer<TalliesBuffer>(TalliesBufferType, 0xEE);
        EXPECT_EQ(call<uint32_t(TalliesBuffer*)>("QLTalliesGet", &t), QL_SUCCESS) << returnString();
        return t;
    }
};

TEST_F(SecondHalfOnMachine, AScanListsTheAirsAccessPointsAndTheJoinedOneIsNamedByItsLinkTest) {
    ASSERT_EQ(card().data(0xFD42) ? *card().data(0xFD42) : std::vector<uint16_t>{},
              bytes::wordsOf(kAp1))
        << "the card joined the open access point";
    uint32_t num = 0;
    ASSERT_EQ(call<NumberOut>("QLScanNetworkGet", &num), QL_SUCCESS) << returnString();
    ASSERT_EQ(num, 2u);
    struct Expected {
        std::array<uint8_t, 6> bssid;
        uint32_t channel, signal, noise, capability;
        int32_t signalDbm, noiseDbm;  // a level at or below 47 reads as -102
        const char* ssid;
    };
    const Expected aps[] = {{kAp1, 3, 120, 45, 0x0001, -29, -102, "tarnet"},
                            {kAp2, 11, 95, 48, 0x0011, -54, -101, "tarnet-office"}};
    std::vector<bool> seen(2);
    for (uint32_t n = 1; n <= num; ++n) {
        auto b = typedBuffer<ScanResultBuffer>(ScanResultBufferType, 0xEE);
        ASSERT_EQ(call<uint32_t(ScanResultBuffer*, uint32_t)>("QLScanNetworkResultGet", &b, n),
                  QL_SUCCESS);
        for (size_t i = 0; i < 2; ++i) {
            const Expected& e = aps[i];
            if (std::memcmp(b.BSSID, e.bssid.data(), 6) != 0) continue;
            SCOPED_TRACE(e.ssid);
            seen[i] = true;
            EXPECT_EQ(b.Channel, e.channel);
            EXPECT_EQ(b.RawSignal, e.signal);
            EXPECT_EQ(b.RawNoise, e.noise);
            EXPECT_EQ(b.SignalDbm, e.signalDbm);
            EXPECT_EQ(b.NoiseDbm, e.noiseDbm);
            EXPECT_EQ(b.BeaconInterval, 100u);
            EXPECT_EQ(b.Capability, e.capability);
            EXPECT_STREQ(b.SSID, e.ssid);
        }
    }
    EXPECT_EQ(seen, std::vector<bool>({true, true}));

    // The desired network's scan: the joined access point is named by the
    // reply to a link test with it, which is traffic the tallies count.
    ASSERT_EQ(call<NumberOut>("QLScanAPGet", &num), QL_SUCCESS) << returnString();
    ASSERT_GE(num, 1u);
    bool named = false;
    for (uint32_t n = 1; n <= num; ++n) {
        auto b = typedBuffer<ScanResultBuffer>(ScanResultBufferType);
        ASSERT_EQ(call<uint32_t(ScanResultBuffer*, uint32_t)>("QLScanAPResultGet", &b, n),
                  QL_SUCCESS)
            << returnString();
        if (std::memcmp(b.BSSID, kAp1.data(), 6) != 0) continue;
        named = true;
        EXPECT_STREQ(b.Name, "Tarnet-AP-1");
    }
    EXPECT_TRUE(named) << "the joined access point is in the desired network's list";
    // The driver's copy of the card's counts is brought up to date by its
    // periodic work (every twelve seconds) while no library holds it blocked.
    const TalliesBuffer before = tallies();
    m_.runFor(sched::seconds(13));
    TalliesBuffer t = tallies();
    for (size_t i = 0; i < MAX_TALLIES; ++i) t.Tally[i] -= before.Tally[i];
    EXPECT_GE(t.Tally[0], 1u) << "the test frame went out as a unicast frame";
    EXPECT_GE(t.Tally[10], 1u) << "its reply came in as one";
    EXPECT_GE(t.Tally[3], 64u) << "with its octets";
}

TEST_F(SecondHalfOnMachine, AnEntryTheScanDidNotBringIsRefused) {
    uint32_t num = 0;
    ASSERT_EQ(call<NumberOut>("QLScanNetworkGet", &num), QL_SUCCESS);
    for (uint32_t n : {0u, num + 1}) {
        SCOPED_TRACE(n);
        auto b = typedBuffer<ScanResultBuffer>(ScanResultBufferType, 0xEE);
        const auto before = b;
        EXPECT_EQ(call<uint32_t(ScanResultBuffer*, uint32_t)>("QLScanNetworkResultGet", &b, n),
                  QL_INVALID_PARAMETER);
        EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0);
    }
}

TEST_F(SecondHalfOnMachine, IdentitiesAndRangesOfTheCardTheDriverAndTheLibraryReadBackTyped) {
    using IdentityGet = uint32_t(IdentityBuffer*);
    struct IdCase {
        const char* name;
        std::array<uint32_t, 4> expected;  // component, variant, major, minor
    };
    const IdCase ids[] = {
        {"QLPRIIdentityGet", {21, 1, 1, 3}},  {"QLNICIdentityGet", {30, 1, 1, 0}},
        {"QLSTAIdentityGet", {31, 2, 8, 42}}, {"QLDRVIdentityGet", {51, 2, 7, 64}},
        {"QLDAIIdentityGet", {51, 1, 7, 64}},
    };
    for (const auto& c : ids) {
        SCOPED_TRACE(c.name);
        auto b = typedBuffer<IdentityBuffer>(IdentityBufferType, 0xEE);
        EXPECT_EQ(call<IdentityGet>(c.name, &b), QL_SUCCESS) << returnString();
        EXPECT_EQ((std::array<uint32_t, 4>{b.Component, b.Variant, b.Major, b.Minor}), c.expected);
    }
    using RangeGet = uint32_t(CompatibilityRangeBuffer*);
    for (const char* name : {"QLPRISupRangeGet", "QLCFIActRangesPRIGet", "QLMFISupRangeGet",
                             "QLCFISupRangeGet", "QLSTASupRangeGet", "QLMFIActRangesGet",
                             "QLCFIActRangesSTAGet", "QLDRVSupRangeGet", "QLDAISupRangeGet"}) {
        SCOPED_TRACE(name);
        auto b = typedBuffer<CompatibilityRangeBuffer>(CompatibilityRangeBufferType, 0xEE);
        EXPECT_EQ(call<RangeGet>(name, &b), QL_SUCCESS) << returnString();
        EXPECT_GE(b.Num, 1u);
        EXPECT_LE(b.Num, uint32_t(MAX_NUM_VARIANTS));
        for (uint32_t i = 0; i < std::min<uint32_t>(b.Num, MAX_NUM_VARIANTS); ++i)
            EXPECT_LE(b.Vbt[i].Bottom, b.Vbt[i].Top);
    }
    auto dai = typedBuffer<CompatibilityRangeBuffer>(CompatibilityRangeBufferType);
    ASSERT_EQ(call<RangeGet>("QLDAISupRangeGet", &dai), QL_SUCCESS);
    EXPECT_EQ(dai.Role, uint32_t(COMP_ROLE_SUPL));
    EXPECT_EQ(dai.Id, 7u);
    EXPECT_EQ(dai.Num, 1u);
    EXPECT_EQ((std::array<uint32_t, 3>{dai.Vbt[0].Variant, dai.Vbt[0].Bottom, dai.Vbt[0].Top}),
              (std::array<uint32_t, 3>{1, 1, 1}));
}

TEST_F(SecondHalfOnMachine, TheStationLibraryIsIncompatibleWithTheXpDriversVariant) {
    // The XP driver is variant 2; this build is variant 1, so the check
    // against the driver's identity fails whatever the registry holds.
    auto actor = typedBuffer<CompatibilityRangeBuffer>(CompatibilityRangeBufferType);
    actor.Role = COMP_ROLE_ACT;
    actor.Id = 7;
    actor.Num = 1;
    actor.Vbt[0] = {1, 1, 1};
    EXPECT_EQ(
        call<uint32_t(CompatibilityRangeBuffer*, uint32_t)>("QLDAICompatibilityGet", &actor, 0u),
        QL_INCOMPATIBLE)
        << returnString();
}

TEST_F(SecondHalfOnMachine, AProfileIsMadeListedSelectedAndPushedAndTheAdapterRunsWithIt) {
    ASSERT_EQ(call<Plain>("QLInitializeProfiles"), QL_SUCCESS) << returnString();
    ASSERT_NO_FATAL_FAILURE(configapitest::makeOfficeProfile(*this)) << returnString();

    // Listed by handle and name, and loaded back from the registry.
    std::vector<std::string> names;
    uint32_t handle = 0;
    for (uint32_t r = call<NumberOut>("QLFirstProfileHandleGet", &handle);
         r == QL_SUCCESS && names.size() < 100;
         r = call<uint32_t(uint32_t, uint32_t*)>("QLNextProfileHandleGet", handle, &handle)) {
        char text[256] = {};
        uint32_t size = sizeof text;
        EXPECT_EQ(
            call<uint32_t(uint32_t, char*, uint32_t*)>("QLConfigNameGet", handle, text, &size),
            QL_SUCCESS);
        names.emplace_back(text);
    }
    EXPECT_EQ(names, std::vector<std::string>({"Default", "Office"}));
    ASSERT_EQ(call<Number>("QLCurrentProfileGet", 1u), QL_SUCCESS);
    ASSERT_EQ(call<Number>("QLCurrentProfileGet", 2u), QL_SUCCESS);
    char ssid[256] = {};
    uint32_t size = sizeof ssid;
    EXPECT_EQ(call<TextGet>("QLCurrentProfileDesiredSSIDGet", ssid, &size), QL_SUCCESS);
    EXPECT_STREQ(ssid, "tarnet-office");

    // Pushed: the driver's key in the registry, then the running adapter.
    ASSERT_NO_FATAL_FAILURE(configapitest::pushOfficeProfile(*this, m_.driverKey()))
        << returnString();
    m_.runFor(sched::seconds(3));

    // The card holds the profile's network and key and joined the keyed
    // access point with it.
    const auto bytes = [](const std::string& s) {
        return std::vector<uint8_t>(s.begin(), s.end());
    };
    ASSERT_NE(card().data(0xFC02), nullptr);
    EXPECT_EQ(sim::rq630::countedStringBytes(*card().data(0xFC02)), bytes("tarnet-office"));
    EXPECT_EQ(card().value(0xFC03), 11);
    ASSERT_NE(card().data(0xFCB0), nullptr);
    const std::vector<uint16_t>& held = *card().data(0xFCB0);
    ASSERT_GE(held.size(), 4u);
    EXPECT_EQ(std::vector<uint16_t>(held.begin(), held.begin() + 4),
              (std::vector<uint16_t>{5, 0x0201, 0x0403, 0x05}));
    ASSERT_NE(card().data(0xFD42), nullptr);
    EXPECT_EQ(*card().data(0xFD42), bytes::wordsOf(kAp2));
    EXPECT_TRUE(m_.device().mac().portEnabled(0));
}

}  // namespace
