// The sets: packet filter, lookahead, multicast list and machine name; the
// 802.11 values kept and replayed; the SSID that moves the card to another
// network; the disassociation that keeps the port off; and what a block or
// a taken hold does to them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "driver/core/ql_adapter.h"
#include "driver/cxf/cxf_codes.h"
#include "driver/tests/core_fixture.h"
#include "driver/tests/info_fixture.h"
#include "driver/tests/req_fixture.h"
#include "driver/upper/un_adapter.h"
#include "driver/usb/device.h"

using namespace kern;
using coretest::CoreRig;
using infotest::Answer;
using infotest::set;
using infotest::setU32;

namespace {

// Sends set requests and checks the answer, the value the adapter keeps and what reaches the card,
// which may be a record sent at once, a replay of the kept ones, or nothing. SetRig runs the
// driver past initialization and clears the fake card's log, so whatever is logged afterwards
// belongs to the test. The tables build a new rig for each row, because a kept value would change
// what the next request does. Tests that need a network, a port or a lost answer run on the
// simulated card and let time pass after each request, since its effects come after the answer.
struct SetRig : CoreRig {
    SetRig() {
        start();
        m->runFor(sched::seconds(1));
        fake.log.clear();
    }
    Answer send(NDIS_OID oid, std::vector<uint8_t> value) {
        return set(*m, adapter, oid, std::move(value));
    }
    Answer send(NDIS_OID oid, uint32_t value) { return setU32(*m, adapter, oid, value); }
    // A put of 0xFC07 marks a replay. The log is not cleared here, so this covers everything since
    // the rig was built or the log last emptied.
    bool replayed() const { return !putsOf(0xFC07).empty(); }
};

// A putType of 0 demands that no configuration record at all is sent, not merely that one kind is
// missing.
struct GeneralCase {
    const char* what;
    NDIS_OID oid;
    std::vector<uint8_t> value;
    NDIS_STATUS status;
    ULONG done, needed;
    uint16_t putType;  // a record sent at once, or 0
    std::vector<uint16_t> put;
};

TEST(GeneralSets, FilterLookaheadMulticastListAndTheRest) {
    const std::vector<uint8_t> two{0x01, 0x00, 0x5E, 0x00, 0x00, 0x01,
                                   0x01, 0x00, 0x5E, 0x00, 0x00, 0x02};
    // The multicast addresses travel as little-endian words, so 01 00 5E 00 00 01 becomes 0001,
    // 005E, 0100. Seven bytes are not a whole number of 6-byte addresses and are refused as bad
    // data, while an empty list is accepted and sends nothing. The lookahead is accepted with 4
    // bytes reported both as read and as needed.
    const GeneralCase cases[] = {
        {"directed, multicast and broadcast",
         OID_GEN_CURRENT_PACKET_FILTER,
         infotest::u32Bytes(0x0B),
         NDIS_STATUS_SUCCESS,
         4,
         0,
         0,
         {}},
        {"promiscuous tells the card",
         OID_GEN_CURRENT_PACKET_FILTER,
         infotest::u32Bytes(0x20),
         NDIS_STATUS_SUCCESS,
         4,
         0,
         0xFC85,
         {1}},
        {"all-multicast is refused",
         OID_GEN_CURRENT_PACKET_FILTER,
         infotest::u32Bytes(0x04),
         NDIS_STATUS_FAILURE,
         0,
         0,
         0,
         {}},
        {"filter, short",
         OID_GEN_CURRENT_PACKET_FILTER,
         {1, 0, 0},
         NDIS_STATUS_INVALID_LENGTH,
         0,
         4,
         0,
         {}},
        {"lookahead: nothing to set",
         OID_GEN_CURRENT_LOOKAHEAD,
         infotest::u32Bytes(100),
         NDIS_STATUS_SUCCESS,
         4,
         4,
         0,
         {}},
        {"two group addresses",
         OID_802_3_MULTICAST_LIST,
         two,
         NDIS_STATUS_SUCCESS,
         12,
         0,
         0xFC80,
         {0x0001, 0x005E, 0x0100, 0x0001, 0x005E, 0x0200}},
        {"an empty list puts nothing",
         OID_802_3_MULTICAST_LIST,
         {},
         NDIS_STATUS_SUCCESS,
         0,
         0,
         0,
         {}},
        {"no whole addresses",
         OID_802_3_MULTICAST_LIST,
         {1, 2, 3, 4, 5, 6, 7},
         NDIS_STATUS_INVALID_DATA,
         0,
         0,
         0,
         {}},
        {"protocol options",
         OID_GEN_PROTOCOL_OPTIONS,
         infotest::u32Bytes(0),
         NDIS_STATUS_SUCCESS,
         4,
         0,
         0,
         {}},
        {"no power management",
         OID_PNP_SET_POWER,
         infotest::u32Bytes(1),
         NDIS_STATUS_NOT_SUPPORTED,
         0,
         0,
         0,
         {}},
        {"unknown", 0x00FF0002, infotest::u32Bytes(1), NDIS_STATUS_NOT_SUPPORTED, 0, 0, 0, {}},
    };
    for (const GeneralCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetRig r;
        ASSERT_TRUE(r.a);
        const Answer a = r.send(c.oid, c.value);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.done, c.done);
        EXPECT_EQ(a.needed, c.needed);
        if (c.putType) {
            // Exactly one put, which also makes the index below valid.
            ASSERT_EQ(r.putsOf(c.putType).size(), 1u);
            EXPECT_EQ(r.putsOf(c.putType)[0].data, c.put);
        } else {
            EXPECT_TRUE(r.configurationPuts().empty());
        }
    }
}

TEST(GeneralSets, AcceptedFilterIsWhatTheQueryAnswers) {
    SetRig r;
    ASSERT_TRUE(r.a);
    // 0x09 is directed and broadcast. The all-multicast filter after it is refused, and the query
    // must still give the earlier value.
    r.send(OID_GEN_CURRENT_PACKET_FILTER, 0x09);
    r.send(OID_GEN_CURRENT_PACKET_FILTER, 0x04);
    EXPECT_EQ(infotest::query(*r.m, r.adapter, OID_GEN_CURRENT_PACKET_FILTER, 4).u32(), 0x09u);
}

TEST(GeneralSets, MachineNameNamesTheCardOnlyWithoutAnOwnName) {
    struct Case {
        const char* what;
        const char* ownName;
        std::vector<uint8_t> value;
        NDIS_STATUS status;
        std::vector<uint16_t> kept;  // 0xFC0E from its length word
    };
    // The 5 counts the type word and the four words after it. Then comes the name's length of 6
    // bytes, and two characters in each word with the first in the low byte. The last word is 0,
    // beyond the name.
    const std::vector<uint16_t> laptop{5, 0xFC0E, 6, 'L' | 'A' << 8, 'P' | 'T' << 8, 'O' | 'P' << 8,
                                       0};
    const std::vector<uint16_t> registry{4, 0xFC0E, 4, 'D' | 'E' << 8, 'S' | 'K' << 8, 0};
    std::vector<uint8_t> cut = infotest::utf16("LAPTOP");
    // A zero character and an X behind the name. The result must equal the plain name, so whatever
    // follows the zero is dropped.
    cut.insert(cut.end(), {0, 0, 'X', 0});
    // A name from the registry wins, yet the request still succeeds. The 66-byte value is one
    // 16-bit character over the limit of 64. A refused name leaves length, type and value words at
    // 0, so the record has not even been started.
    const Case cases[] = {
        {"taken as the own name", nullptr, infotest::utf16("LAPTOP"), NDIS_STATUS_SUCCESS, laptop},
        {"up to the first zero character", nullptr, cut, NDIS_STATUS_SUCCESS, laptop},
        {"the registry's own name stays", "DESK", infotest::utf16("LAPTOP"), NDIS_STATUS_SUCCESS,
         registry},
        {"empty", nullptr, {}, NDIS_STATUS_INVALID_LENGTH, {0, 0, 0}},
        {"longer than 64 bytes",
         nullptr,
         std::vector<uint8_t>(66, 'A'),
         NDIS_STATUS_INVALID_LENGTH,
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CoreRig r;
        r.start([&](MapConfigSource& v) {
            if (c.ownName) v.setString("OwnName", c.ownName);
        });
        ASSERT_TRUE(r.a);
        EXPECT_EQ(set(*r.m, r.adapter, OID_GEN_MACHINE_NAME, c.value).status, c.status);
        // Only as many words as the row lists are compared.
        EXPECT_EQ(std::vector<uint16_t>(r.a->kept.ownName.w.begin(),
                                        r.a->kept.ownName.w.begin() + c.kept.size()),
                  c.kept);
        EXPECT_TRUE(r.configurationPuts().empty()) << "it waits for the next replay";
    }
}

TEST(GeneralSets, PromiscuousFilterReachesTheCardWhileAnotherRequestIsOutstanding) {
    reqtest::RunningAdapter a;
    // The deferred work asks the card for the BSSID and waits: the card
    // hears the first send but not its answer.
    a.card().faults().silent = true;
    // Changing the link status is what gives the deferred work something to ask. After 600 ms its
    // request is still waiting for the lost answer.
    InterlockedExchange(&a.upper().usb->linkStatus, 5);
    a.m.runFor(sched::ms(600));
    // The card must answer again before the filter is set; otherwise the new record's answer would
    // be lost as well.
    a.card().faults().silent = false;
    // 0x2B is the usual 0x0B with the promiscuous bit 0x20 added. The request succeeds at once,
    // and the two seconds after it let the outstanding one end and the record go out.
    EXPECT_EQ(setU32(a.m, a.adapter, OID_GEN_CURRENT_PACKET_FILTER, 0x2B).status,
              NDIS_STATUS_SUCCESS);
    a.m.runFor(sched::seconds(2));
    EXPECT_EQ(a.cardValue(0xFC85), 1);
    EXPECT_EQ(a.core().packetFilter, 0x2Bu);
}

// The value asked for, the word kept and the value answered are separate, because the card's
// numbers differ from those of NDIS.
struct ValueCase {
    const char* what;
    NDIS_OID oid;
    uint32_t value;
    NDIS_STATUS status;
    uint16_t keptType;
    uint16_t kept;
    bool replay;
    NDIS_OID queryBack;
    uint32_t answered;
};

TEST(Sets80211, ValuesAreKeptAndReplayedAsTheCardNeeds) {
    // Ad hoc is 0 in the request but 1 in the record, and shared key is 1 but kept as 2. The two
    // power save modes swap: 1 is kept as 2 and 2 as 1. Unknown network and authentication modes
    // fall back to ad hoc and open, whereas an unknown power mode is refused. An RTS threshold of
    // 70000 does not fit a 16-bit word, so 2347 stays.
    const ValueCase cases[] = {
        {"ad hoc", OID_802_11_INFRASTRUCTURE_MODE, 0, NDIS_STATUS_SUCCESS, 0xFC81, 1, true,
         OID_802_11_INFRASTRUCTURE_MODE, 0},
        {"infrastructure as it was", OID_802_11_INFRASTRUCTURE_MODE, 1, NDIS_STATUS_SUCCESS, 0xFC81,
         0, false, OID_802_11_INFRASTRUCTURE_MODE, 1},
        {"any other mode is ad hoc", OID_802_11_INFRASTRUCTURE_MODE, 2, NDIS_STATUS_SUCCESS, 0xFC81,
         1, true, OID_802_11_INFRASTRUCTURE_MODE, 0},
        {"shared key", OID_802_11_AUTHENTICATION_MODE, 1, NDIS_STATUS_SUCCESS, 0xFC21, 2, true,
         OID_802_11_AUTHENTICATION_MODE, 1},
        {"open as it was", OID_802_11_AUTHENTICATION_MODE, 0, NDIS_STATUS_SUCCESS, 0xFC21, 1, false,
         OID_802_11_AUTHENTICATION_MODE, 0},
        {"any other authentication is open", OID_802_11_AUTHENTICATION_MODE, 5, NDIS_STATUS_SUCCESS,
         0xFC21, 1, false, OID_802_11_AUTHENTICATION_MODE, 0},
        {"maximum power save", OID_802_11_POWER_MODE, 1, NDIS_STATUS_SUCCESS, 0xFC09, 2, true,
         OID_802_11_POWER_MODE, 1},
        {"fast power save", OID_802_11_POWER_MODE, 2, NDIS_STATUS_SUCCESS, 0xFC09, 1, true,
         OID_802_11_POWER_MODE, 2},
        {"awake, replayed all the same", OID_802_11_POWER_MODE, 0, NDIS_STATUS_SUCCESS, 0xFC09, 0,
         true, OID_802_11_POWER_MODE, 0},
        {"no such power mode", OID_802_11_POWER_MODE, 3, NDIS_STATUS_INVALID_DATA, 0xFC09, 0, false,
         OID_802_11_POWER_MODE, 0},
        {"RTS threshold, sent at once", OID_802_11_RTS_THRESHOLD, 1000, NDIS_STATUS_SUCCESS, 0xFC83,
         1000, false, OID_802_11_RTS_THRESHOLD, 1000},
        {"RTS threshold beyond the record", OID_802_11_RTS_THRESHOLD, 70000,
         NDIS_STATUS_INVALID_DATA, 0xFC83, 2347, false, OID_802_11_RTS_THRESHOLD, 2347},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetRig r;
        ASSERT_TRUE(r.a);
        const Answer a = r.send(c.oid, c.value);
        EXPECT_EQ(a.status, c.status);
        // Four bytes count as read even where the value itself is refused.
        EXPECT_EQ(a.done, 4u);
        // Words 0 and 1 are the record's length and type, so the value is word 2.
        EXPECT_EQ(keptRecord(r.a->kept, c.keptType)[2], c.kept);
        EXPECT_EQ(r.replayed(), c.replay);
        // Keeping the value is not enough: the replay has to carry it to the card. The last put is
        // the one that holds.
        if (c.replay) {
            ASSERT_FALSE(r.putsOf(c.keptType).empty());
            EXPECT_EQ(r.putsOf(c.keptType).back().data.at(0), c.kept);
        }
        // The threshold goes out by itself without a replay, so exactly one put is expected.
        if (c.keptType == 0xFC83 && c.status == NDIS_STATUS_SUCCESS) {
            ASSERT_EQ(r.putsOf(0xFC83).size(), 1u);
            EXPECT_EQ(r.putsOf(0xFC83)[0].data.at(0), c.kept);
        }
        // Turns the kept word back into the NDIS value. For a refused request this gives the value
        // from before.
        EXPECT_EQ(infotest::query(*r.m, r.adapter, c.queryBack, 4).u32(), c.answered);
        // The length is checked in the same way for every request of the table: 3 bytes are
        // refused and 4 are needed.
        const Answer shortOne = set(*r.m, r.adapter, c.oid, {1, 2, 3});
        EXPECT_EQ(shortOne.status, NDIS_STATUS_INVALID_LENGTH);
        EXPECT_EQ(shortOne.needed, 4u);
    }
}

// On success, done is also the name length that the kept record must hold.
struct SsidCase {
    const char* what;
    std::vector<uint8_t> value;
    NDIS_STATUS status;
    ULONG done, needed;
};

TEST(Sets80211, SsidStructureIsCheckedAgainstTheBuffer) {
    // The bytes read count the name without its 4-byte length, so 13 for "tarnet-office" and 0 for
    // the empty name. A declared length over 32 is answered with the size of the largest
    // structure, 4 + 32 = 36, and not with 37. A length of 10 with only 4 characters present needs
    // 4 + 10 = 14.
    const SsidCase cases[] = {
        {"a name", infotest::ssidBytes("tarnet-office"), NDIS_STATUS_SUCCESS, 13, 0},
        {"any network", infotest::ssidBytes(""), NDIS_STATUS_SUCCESS, 0, 0},
        {"nothing", {}, NDIS_STATUS_INVALID_LENGTH, 0, 36},
        {"longer than 32", infotest::ssidBytes(std::string(32, 'x'), 33),
         NDIS_STATUS_INVALID_LENGTH, 0, 36},
        {"more than the buffer holds",
         {10, 0, 0, 0, 'a', 'b', 'c', 'd'},
         NDIS_STATUS_INVALID_LENGTH,
         0,
         14},
    };
    for (const SsidCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetRig r;
        ASSERT_TRUE(r.a);
        const Answer a = r.send(OID_802_11_SSID, c.value);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.done, c.done);
        EXPECT_EQ(a.needed, c.needed);
        if (c.status == NDIS_STATUS_SUCCESS) {
            // Word 2 is the name's length. A fresh rig has 0 there, which is how a refused request
            // shows that it left the record alone.
            EXPECT_EQ(r.a->kept.desiredSsid.w[2], c.done);
        } else {
            EXPECT_EQ(r.a->kept.desiredSsid.w[2], 0) << "unchanged";
        }
    }
}

struct GuardCase {
    const char* what;
    NDIS_OID oid;
    std::vector<uint8_t> value;
    NDIS_STATUS whenHeld;
};

// Each request goes through the same rig twice, first blocked and then with the hold taken. This
// works because the blocked one must change nothing, so the second still starts from the state
// after initialization.
TEST(Sets80211, BlockedAdapterChangesNothingAndATakenHoldRefusesOrDefers) {
    const std::vector<uint8_t> four = infotest::u32Bytes(0);
    const GuardCase cases[] = {
        {"SSID", OID_802_11_SSID, infotest::ssidBytes("x"), NDIS_STATUS_RESOURCES},
        {"infrastructure mode", OID_802_11_INFRASTRUCTURE_MODE, four, NDIS_STATUS_RESOURCES},
        {"authentication mode", OID_802_11_AUTHENTICATION_MODE, infotest::u32Bytes(1),
         NDIS_STATUS_RESOURCES},
        {"RTS threshold", OID_802_11_RTS_THRESHOLD, infotest::u32Bytes(600), NDIS_STATUS_RESOURCES},
        {"power mode", OID_802_11_POWER_MODE, infotest::u32Bytes(1), NDIS_STATUS_RESOURCES},
        {"WEP status", OID_802_11_WEP_STATUS, four, NDIS_STATUS_RESOURCES},
        {"reload defaults", OID_802_11_RELOAD_DEFAULTS, four, NDIS_STATUS_RESOURCES},
        {"add key: left for later", OID_802_11_ADD_WEP,
         infotest::wepBytes(0x80000001, {1, 2, 3, 4, 5}), NDIS_STATUS_SUCCESS},
        {"scan: left for later", OID_802_11_BSSID_LIST_SCAN, {}, NDIS_STATUS_SUCCESS},
        {"remove key takes no hold", OID_802_11_REMOVE_WEP, four, NDIS_STATUS_SUCCESS},
        {"disassociate takes no hold", OID_802_11_DISASSOCIATE, {}, NDIS_STATUS_SUCCESS},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetRig r;
        ASSERT_TRUE(r.a);
        // A copy, not a reference: it is compared byte for byte after the blocked request, which
        // covers all kept records and not just the one the request concerns.
        const KeptRecords before = r.a->kept;
        r.a->blocked = 1;
        // A blocked adapter answers success although it does nothing, so the status alone proves
        // little and the log and the records are checked too.
        EXPECT_EQ(r.send(c.oid, c.value).status, NDIS_STATUS_SUCCESS);
        EXPECT_TRUE(r.fake.log.empty()) << "nothing reached the card";
        EXPECT_EQ(std::memcmp(&before, &r.a->kept, sizeof before), 0) << "nothing kept";
        // This flag is not among the kept records, so the disassociate row needs a check of its
        // own.
        EXPECT_EQ(r.a->disassociated, 0);
        // Lifted before the hold is tried, since a blocked adapter would answer success and hide
        // what the hold does.
        r.a->blocked = 0;

        r.a->bssidHold = 1;
        // Requests that would need the hold at once are refused, the two that can wait are
        // accepted and left for later, and the two that do not use it succeed as usual.
        EXPECT_EQ(r.send(c.oid, c.value).status, c.whenHeld);
        r.a->bssidHold = 0;
    }
}

// The default air with its second access point open, so that a station
// may go to either.
struct TwoNetworks : reqtest::RunningAdapter {
    // The capability loses its privacy bit and the access point its key, as an open network needs
    // both gone. changed() follows the edits, and the second after it lets the card settle before
    // a test looks.
    TwoNetworks() {
        sim::air::AccessPoint* office = m.air.findAccessPoint("Tarnet-AP-2");
        office->capability = 0x0001;
        office->key.reset();
        m.air.changed();
        m.runFor(sched::seconds(1));
    }
    std::string ssid() {
        // 36 bytes are room for the 4-byte length and the longest name of 32. The length read back
        // marks the end of the name.
        const Answer r = infotest::query(m, adapter, OID_802_11_SSID, 36);
        return {r.bytes.begin() + 4, r.bytes.begin() + 4 + std::ptrdiff_t(r.u32())};
    }
};

TEST(Sets80211, SsidMovesTheCardToAnotherNetworkWithDisconnectThenConnect) {
    TwoNetworks a;
    // The move means something only if the card starts on the other network.
    ASSERT_EQ(a.ssid(), "tarnet") << "the stronger network";
    // Joining has already reported statuses, so the comparison starts from the number seen by now.
    const size_t seen = a.adapter->protocol().statuses.size();
    EXPECT_EQ(set(a.m, a.adapter, OID_802_11_SSID, infotest::ssidBytes("tarnet-office")).status,
              NDIS_STATUS_SUCCESS);
    a.m.runFor(sched::seconds(2));
    // The whole list is compared, so both the order and the absence of any further status count.
    EXPECT_EQ(infotest::statusesSince(a.adapter, seen),
              (std::vector<NDIS_STATUS>{NDIS_STATUS_MEDIA_DISCONNECT, NDIS_STATUS_MEDIA_CONNECT}));
    EXPECT_EQ(a.ssid(), "tarnet-office");
    // The name alone could come from the request, so the address shows that the card really is at
    // the other access point.
    const auto bssid = infotest::query(a.m, a.adapter, OID_802_11_BSSID, 6).first(6);
    EXPECT_EQ(bssid, std::vector<uint8_t>(a.m.air.findAccessPoint("Tarnet-AP-2")->bssid.begin(),
                                          a.m.air.findAccessPoint("Tarnet-AP-2")->bssid.end()));

    // The same name again changes nothing.
    const size_t now = a.adapter->protocol().statuses.size();
    set(a.m, a.adapter, OID_802_11_SSID, infotest::ssidBytes("tarnet-office"));
    // As long as the real move was given above, so a second one would have shown up by now.
    a.m.runFor(sched::seconds(2));
    EXPECT_TRUE(infotest::statusesSince(a.adapter, now).empty());
}

TEST(Sets80211, DisassociationKeepsThePortOffUntilAnSsidIsSet) {
    TwoNetworks a;
    const size_t seen = a.adapter->protocol().statuses.size();
    EXPECT_EQ(set(a.m, a.adapter, OID_802_11_DISASSOCIATE, {}).status, NDIS_STATUS_SUCCESS);
    a.m.runFor(sched::seconds(2));
    // Only the disconnect: within two seconds the card must not look for a network again by
    // itself.
    EXPECT_EQ(infotest::statusesSince(a.adapter, seen),
              std::vector<NDIS_STATUS>{NDIS_STATUS_MEDIA_DISCONNECT});
    EXPECT_FALSE(a.card().mac().portEnabled(0));
    EXPECT_EQ(a.core().cardState, kCardDisabled);
    // With the port already off there is nothing left to leave, and the request says so instead of
    // succeeding again.
    EXPECT_EQ(set(a.m, a.adapter, OID_802_11_DISASSOCIATE, {}).status,
              NDIS_STATUS_ADAPTER_NOT_READY);

    // Other settings are still accepted while disassociated, but they must not bring the port back
    // as a side effect.
    EXPECT_EQ(setU32(a.m, a.adapter, OID_802_11_WEP_STATUS, 1).status, NDIS_STATUS_SUCCESS);
    a.m.runFor(sched::seconds(2));
    EXPECT_FALSE(a.card().mac().portEnabled(0)) << "the reconfigure keeps it off";

    // Setting a name is what ends the disassociation, even for the network the card was on before.
    // Port, media state and name are then checked separately, since an enabled port alone does not
    // mean that the card has joined.
    EXPECT_EQ(set(a.m, a.adapter, OID_802_11_SSID, infotest::ssidBytes("tarnet")).status,
              NDIS_STATUS_SUCCESS);
    a.m.runFor(sched::seconds(2));
    EXPECT_TRUE(a.card().mac().portEnabled(0));
    EXPECT_EQ(a.core().mediaState, NDIS_STATUS_MEDIA_CONNECT);
    EXPECT_EQ(a.ssid(), "tarnet");
}

}  // namespace
