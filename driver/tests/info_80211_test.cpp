// The 802.11 queries: the network the card is in, what it can do, the
// signal level refreshed by the deferred work, and a scan's networks as a
// BSSID list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/core/ql_adapter.h"
#include "driver/tests/info_fixture.h"
#include "driver/tests/req_fixture.h"

using namespace kern;
using infotest::Answer;
using infotest::query;
using reqtest::RunningAdapter;

namespace {

// Least significant byte first, the order in which the queries return their numbers.
std::vector<uint8_t> le32(uint32_t v) {
    return infotest::u32Bytes(v);
}
std::vector<uint8_t> bytesOf(const sim::air::MacAddress& m) {
    return {m.begin(), m.end()};
}

// The name has to be one the simulated air knows, as the result is dereferenced straight away.
const sim::air::AccessPoint& ap(RunningAdapter& a, const char* name) {
    return *a.m.air.findAccessPoint(name);
}

// A query and the bytes its answer must start with.
struct FixedCase {
    const char* what;
    NDIS_OID oid;
    std::vector<uint8_t> bytes;
};

// Asks a joined, idle adapter for values it can give from what it holds, each compared byte for
// byte.
TEST(Queries80211, AnswerWhatTheDriverKeeps) {
    RunningAdapter a;
    // The structure is 32 bytes long and starts with its own length; the rest is zero.
    std::vector<uint8_t> configuration = le32(32);
    configuration.resize(32, 0);
    // The list of network types is a count of 1 and then type 1, direct sequence. The rates are in
    // units of 500 kbit/s, so 0x02, 0x04, 0x0B and 0x16 are 1, 2, 5.5 and 11 Mbit/s, followed by
    // zeros up to eight bytes.
    const FixedCase cases[] = {
        {"one network type", OID_802_11_NETWORK_TYPES_SUPPORTED, {1, 0, 0, 0, 1, 0, 0, 0}},
        {"direct sequence", OID_802_11_NETWORK_TYPE_IN_USE, le32(1)},
        {"transmit power", OID_802_11_TX_POWER_LEVEL, le32(100)},
        {"infrastructure", OID_802_11_INFRASTRUCTURE_MODE, le32(1)},
        {"RTS threshold from the registry default", OID_802_11_RTS_THRESHOLD, le32(2347)},
        {"one antenna", OID_802_11_NUMBER_OF_ANTENNAS, le32(1)},
        {"any antenna", OID_802_11_RX_ANTENNA_SELECTED, le32(0xFFFFFFFF)},
        {"an empty configuration", OID_802_11_CONFIGURATION, configuration},
        {"continuously awake", OID_802_11_POWER_MODE, le32(0)},
        {"open", OID_802_11_AUTHENTICATION_MODE, le32(0)},
        {"keys known, encryption off", OID_802_11_WEP_STATUS, le32(1)},
        {"rates after the card's first word",
         OID_802_11_SUPPORTED_RATES,
         {0x02, 0x04, 0x0B, 0x16, 0, 0, 0, 0}},
        {"the SSID joined", OID_802_11_SSID, infotest::ssidBytes("tarnet")},
        {"the BSSID joined", OID_802_11_BSSID, bytesOf(ap(a, "Tarnet-AP-1").bssid)},
    };
    for (const FixedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // 64 bytes is room enough for every case, so no length check interferes; only the expected
        // part is compared.
        const Answer r = query(a.m, a.adapter, c.oid, 64);
        EXPECT_EQ(r.status, NDIS_STATUS_SUCCESS);
        EXPECT_EQ(r.first(c.bytes.size()), c.bytes);
    }
    // The buffer must hold the full 36-byte structure, but the count reported covers only the
    // length word and the six letters of the name.
    EXPECT_EQ(query(a.m, a.adapter, OID_802_11_SSID, 36).done, 10u) << "the name's length and 4";
    EXPECT_EQ(query(a.m, a.adapter, OID_802_11_RSSI_TRIGGER, 4).status, NDIS_STATUS_NOT_SUPPORTED);
}

// A query made after the adapter's state was changed by hand. arrange may be empty, for cases that
// need only a short buffer.
struct StateCase {
    const char* what;
    std::function<void(QLAdapter&)> arrange;
    NDIS_OID oid;
    ULONG length;
    NDIS_STATUS status;
    ULONG done, needed;
};

// The same state gives different answers by query: without a link the BSSID fails but the SSID
// succeeds as an empty name, and under a block the BSSID fails while the rates succeed with no
// bytes written. A buffer one byte short reports the size needed.
TEST(Queries80211, BssidSsidAndRatesWithoutALinkUnderABlockOrTheHold) {
    const auto down = [](QLAdapter& c) { c.mediaState = NDIS_STATUS_MEDIA_DISCONNECT; };
    const StateCase cases[] = {
        {"BSSID without a link", down, OID_802_11_BSSID, 6, NDIS_STATUS_ADAPTER_NOT_READY, 0, 0},
        {"BSSID while blocked", [](QLAdapter& c) { c.blocked = 1; }, OID_802_11_BSSID, 6,
         NDIS_STATUS_ADAPTER_NOT_READY, 0, 0},
        {"BSSID while the hold is taken", [](QLAdapter& c) { c.bssidHold = 1; }, OID_802_11_BSSID,
         6, NDIS_STATUS_RESOURCES, 0, 0},
        {"BSSID, short", {}, OID_802_11_BSSID, 5, NDIS_STATUS_INVALID_LENGTH, 0, 6},
        {"SSID without a link: empty", down, OID_802_11_SSID, 36, NDIS_STATUS_SUCCESS, 4, 0},
        {"SSID, short", {}, OID_802_11_SSID, 35, NDIS_STATUS_INVALID_LENGTH, 0, 36},
        {"rates while blocked: nothing written", [](QLAdapter& c) { c.blocked = 1; },
         OID_802_11_SUPPORTED_RATES, 8, NDIS_STATUS_SUCCESS, 0, 0},
        {"rates, short", {}, OID_802_11_SUPPORTED_RATES, 7, NDIS_STATUS_INVALID_LENGTH, 0, 8},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new adapter for each case, so that a cleared link, a block or a hold does not carry
        // over.
        RunningAdapter a;
        // Calling an empty std::function would throw.
        if (c.arrange) c.arrange(a.core());
        const Answer r = query(a.m, a.adapter, c.oid, c.length);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.done, c.done);
        EXPECT_EQ(r.needed, c.needed);
        // Only 4 bytes are reported, yet all 36 must be zero. The buffer was filled with 0xEE
        // beforehand, so the driver has to have cleared the name field itself.
        if (c.oid == OID_802_11_SSID && c.status == NDIS_STATUS_SUCCESS) {
            EXPECT_EQ(r.first(36), std::vector<uint8_t>(36, 0));
        }
    }
}

// The query answers from a stored level and the deferred work renews it, so a change in the air is
// seen only after a tick. The level is the card's reading less 149: 120 gives -29 and 100 gives
// -49.
TEST(Queries80211, RssiIsTheKeptLevelAndTheNextTickReadsAFreshOne) {
    RunningAdapter a;
    EXPECT_EQ(static_cast<int32_t>(query(a.m, a.adapter, OID_802_11_RSSI, 4).u32()), -10)
        << "none kept yet";
    a.m.runFor(sched::ms(600));
    EXPECT_EQ(static_cast<int32_t>(query(a.m, a.adapter, OID_802_11_RSSI, 4).u32()), 120 - 149);
    a.m.air.apply({0, "Tarnet-AP-1", sim::air::Event::Kind::Signal, 100});
    a.m.runFor(sched::ms(600));
    EXPECT_EQ(static_cast<int32_t>(query(a.m, a.adapter, OID_802_11_RSSI, 4).u32()), -49);
    // The card's own record keeps the raw reading; the subtraction is the driver's.
    EXPECT_EQ(a.card().mac().records().value(0xFD43, 1), 100);
}

// One NDIS_WLAN_BSSID of a list.
struct Network {
    std::vector<uint8_t> mac;
    std::string ssid;
    uint32_t privacy;
    // Signal level as the list gives it, after the 149 has been taken off.
    int32_t rssi;
    // The frequency is in kHz, so channel 3 reads 2422000.
    uint32_t beacon, frequency, infrastructure;
};

// Unpacks entry i of a list that has a 4-byte count and then entries of 104 bytes, so entry 1
// starts at byte 108. It also checks the fields that are the same in every entry. The caller must
// have made sure that the answer holds the entry.
Network networkAt(const Answer& r, size_t i) {
    const size_t at = 4 + 104 * i;
    Network n;
    n.mac = {r.bytes.begin() + std::ptrdiff_t(at + 4), r.bytes.begin() + std::ptrdiff_t(at + 10)};
    const uint32_t ssidLength = r.u32(at + 12);
    // A name field has 32 bytes, so a larger length must not draw in the fields after it.
    n.ssid.assign(r.bytes.begin() + std::ptrdiff_t(at + 16),
                  r.bytes.begin() + std::ptrdiff_t(at + 16 + std::min<uint32_t>(ssidLength, 32)));
    n.privacy = r.u32(at + 48);
    n.rssi = static_cast<int32_t>(r.u32(at + 52));
    n.beacon = r.u32(at + 64);
    n.frequency = r.u32(at + 72);
    n.infrastructure = r.u32(at + 92);
    EXPECT_EQ(r.u32(at), 104u);
    EXPECT_EQ(r.u32(at + 56), 1u) << "direct sequence";
    EXPECT_EQ(r.u32(at + 60), 32u) << "configuration length";
    EXPECT_EQ(std::vector<uint8_t>(r.bytes.begin() + std::ptrdiff_t(at + 96),
                                   r.bytes.begin() + std::ptrdiff_t(at + 100)),
              (std::vector<uint8_t>{0x82, 0x84, 0x8B, 0x96}));
    return n;
}

// Runs a scan from the request to the finished list. Until the results are in, the list is a valid
// one with a count of 0, not an error.
TEST(Queries80211, ScanReturnsTheNetworksInTheAirAsABssidList) {
    RunningAdapter a;
    EXPECT_EQ(infotest::set(a.m, a.adapter, OID_802_11_BSSID_LIST_SCAN, {}).status,
              NDIS_STATUS_SUCCESS);
    EXPECT_EQ(a.core().scanPending, 1);
    EXPECT_EQ(query(a.m, a.adapter, OID_802_11_BSSID_LIST, 1000).u32(), 0u)
        << "none while the scan runs";
    a.m.runFor(sched::seconds(1));

    // Two entries need 4 + 2 * 104 = 212 bytes; 211 is one short.
    const Answer shortOne = query(a.m, a.adapter, OID_802_11_BSSID_LIST, 211);
    EXPECT_EQ(shortOne.status, NDIS_STATUS_INVALID_LENGTH);
    EXPECT_EQ(shortOne.needed, 4u + 2 * 104);
    const Answer r = query(a.m, a.adapter, OID_802_11_BSSID_LIST, 1000);
    ASSERT_EQ(r.status, NDIS_STATUS_SUCCESS);
    // Stops here on a wrong size, because networkAt() reads at fixed offsets.
    ASSERT_EQ(r.done, 4u + 2 * 104);
    ASSERT_EQ(r.u32(), 2u);
    EXPECT_EQ(a.core().scanPending, 0);
    const auto& one = ap(a, "Tarnet-AP-1");
    const auto& two = ap(a, "Tarnet-AP-2");
    const Network n1 = networkAt(r, 0), n2 = networkAt(r, 1);
    EXPECT_EQ(n1.mac, bytesOf(one.bssid));
    EXPECT_EQ(n1.ssid, "tarnet");
    EXPECT_EQ(n1.privacy, 0u);
    EXPECT_EQ(n1.rssi, 120 - 149);
    EXPECT_EQ(n1.beacon, 100u);
    // Channels lie 5 MHz apart from 2412 MHz for channel 1, so channel 3 is 2412 + 2 * 5 = 2422
    // MHz.
    EXPECT_EQ(n1.frequency, 2422000u) << "channel 3";
    EXPECT_EQ(n1.infrastructure, 1u);
    EXPECT_EQ(n2.mac, bytesOf(two.bssid));
    EXPECT_EQ(n2.ssid, "tarnet-office");
    EXPECT_EQ(n2.privacy, 1u);
    EXPECT_EQ(n2.frequency, 2462000u) << "channel 11";
    EXPECT_EQ(a.card().violations().total(), 0u);
}

// The first four are words put into a scan entry; the others are what the list must make of them.
struct EntryCase {
    uint16_t channel, capability, signal, ssidLength;
    uint32_t frequency, infrastructure, privacy, ssidChars;
    int32_t rssi;
};

TEST(Queries80211, ScanEntriesBecomeBssidEntriesFieldByField) {
    // Channel 0 gives frequency 0, and 20 is treated as 14. Capability bit 0 gives infrastructure
    // 1, bit 1 gives 0, neither gives 2, and 0x0010 sets privacy. The signal is held between 47
    // and 139 before 149 is taken off: 140 still gives -10, and 46 still gives -102. A name length
    // of 40 is cut to 32.
    const EntryCase cases[] = {
        {6, 0x0001, 100, 5, 2437000, 1, 0, 5, -49},   {0, 0x0002, 139, 5, 0, 0, 0, 5, -10},
        {14, 0x0012, 140, 5, 2484000, 0, 1, 5, -10},  {20, 0x0000, 46, 40, 2484000, 2, 0, 32, -102},
        {1, 0x0011, 47, 32, 2412000, 1, 1, 32, -102},
    };
    RunningAdapter a;
    QLAdapter& core = a.core();
    core.scanArea.fill(0);
    // The length counts the words after itself: one type word and 25 for each entry, 126 for the
    // five cases.
    core.scanArea[0] = static_cast<uint16_t>(25 * std::size(cases) + 1);
    core.scanArea[1] = 0xF101;
    for (size_t i = 0; i < std::size(cases); ++i) {
        uint16_t* e = &core.scanArea[2 + 25 * i];
        e[0] = cases[i].channel;
        e[2] = cases[i].signal;
        // The first address word is stored low byte first, so the entry's number becomes byte 0 of
        // the BSSID and 0x02 byte 1.
        e[3] = static_cast<uint16_t>(0x0200 | i);
        e[7] = cases[i].capability;
        e[8] = cases[i].ssidLength;
        // All 32 characters are filled whatever the length says, so a result of 5 shows that the
        // length decides where the name ends.
        for (size_t w = 0; w < 16; ++w) e[9 + w] = 'x' | 'y' << 8;
    }
    const Answer r = query(a.m, a.adapter, OID_802_11_BSSID_LIST, 4 + 104 * std::size(cases));
    ASSERT_EQ(r.status, NDIS_STATUS_SUCCESS);
    EXPECT_EQ(r.done, 4 + 104 * std::size(cases)) << "three entries need 316 bytes, five 524";
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Network n = networkAt(r, i);
        EXPECT_EQ(n.frequency, cases[i].frequency);
        EXPECT_EQ(n.infrastructure, cases[i].infrastructure);
        EXPECT_EQ(n.privacy, cases[i].privacy);
        EXPECT_EQ(n.ssid.size(), cases[i].ssidChars);
        EXPECT_EQ(n.rssi, cases[i].rssi);
        EXPECT_EQ(n.mac[0], i);
    }
}

// With the hold taken a scan request still succeeds but is only noted. The deferred work keeps
// trying and starts the scan once the hold is free.
TEST(Queries80211, ScanWithTheHoldTakenIsLeftToTheDeferredWork) {
    RunningAdapter a;
    a.core().bssidHold = 1;
    EXPECT_EQ(infotest::set(a.m, a.adapter, OID_802_11_BSSID_LIST_SCAN, {}).status,
              NDIS_STATUS_SUCCESS);
    EXPECT_EQ(a.core().pendingScan, 1);
    a.m.runFor(sched::seconds(1));
    EXPECT_EQ(a.core().pendingScan, 1) << "still held";
    a.core().bssidHold = 0;
    // Long enough for the deferred work to start the scan and for its results to arrive.
    a.m.runFor(sched::seconds(2));
    EXPECT_EQ(a.core().pendingScan, 0);
    EXPECT_EQ(a.core().scanPending, 0) << "the results came";
    EXPECT_EQ(query(a.m, a.adapter, OID_802_11_BSSID_LIST, 1000).u32(), 2u);
}

}  // namespace
