// Plug-and-play and power: surprise removal refuses every core request
// after it, power-profile changes switch the card's power management under
// "PowerMode" 2, and the shutdown handler switches the port off and
// quiesces the transport.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "driver/core/build.h"
#include "driver/core/ql_adapter.h"
#include "driver/tests/core_fixture.h"
#include "driver/tests/info_fixture.h"
#include "driver/tests/req_fixture.h"
#include "driver/upper/upper.h"

using namespace kern;
using coretest::CoreRig;
using infotest::Answer;
using infotest::query;

namespace {

// The comparison works in both directions: the slot must be filled when kBuildNdis51 is true and
// null when it is false. The other event tests skip themselves on the same constant.
TEST(PnpEvents, OnlyTheNdis51BuildHasAHandler) {
    reqtest::RunningAdapter a;
    EXPECT_EQ(a.adapter->driver().chars.PnPEventNotifyHandler != nullptr, kBuildNdis51);
}

// The event is sent once with no buffer, then the still loaded adapter is asked through three
// paths: queries, sets and a tool's connect. Removal comes last because the adapter must still be
// there to refuse them.
TEST(PnpEvents, SurpriseRemovalRefusesEveryRequestAfterIt) {
    if (!kBuildNdis51) GTEST_SKIP() << "NDIS 5.0 delivers no PnP events";
    reqtest::RunningAdapter a;
    a.m.run([&] {
        UNPnPEventNotify(a.adapter->context(), NdisDevicePnPEventSurpriseRemoved, nullptr, 0);
    });

    struct Case {
        const char* what;
        bool isQuery;
        NDIS_OID oid;
        NDIS_STATUS status;
    };
    // The last row is the counterpart to the others: link speed still succeeds, which shows that
    // the refusal comes from the core and not from the whole adapter being dead.
    const Case cases[] = {
        {"an 802.11 query", true, OID_802_11_SSID, NDIS_STATUS_NOT_ACCEPTED},
        {"a query the core answers at once", true, OID_GEN_HARDWARE_STATUS,
         NDIS_STATUS_NOT_ACCEPTED},
        {"the supported list, which is the core's too", true, OID_GEN_SUPPORTED_LIST,
         NDIS_STATUS_NOT_ACCEPTED},
        {"a set", false, OID_802_11_RTS_THRESHOLD, NDIS_STATUS_NOT_ACCEPTED},
        {"the packet filter", false, OID_GEN_CURRENT_PACKET_FILTER, NDIS_STATUS_NOT_ACCEPTED},
        {"the upper edge still answers its own", true, OID_GEN_LINK_SPEED, NDIS_STATUS_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer r = c.isQuery ? query(a.m, a.adapter, c.oid, 400)
                                   : infotest::setU32(a.m, a.adapter, c.oid, 1000);
        EXPECT_EQ(r.status, c.status);
        if (c.status == NDIS_STATUS_NOT_ACCEPTED) {
            EXPECT_EQ(r.done, 0u);
            // A refused request must not touch its buffer, so a query still shows the 0xEE fill
            // and a set still holds the 1000 it carried.
            EXPECT_EQ(r.first(4),
                      (c.isQuery ? std::vector<uint8_t>(4, 0xEE) : infotest::u32Bytes(1000)));
        }
    }
    // A tool's connect fails at the NDIS level instead of in its record.
    reqtest::Tool tool(a);
    // The connect is kept so that the reply can be compared with it byte for byte. An unchanged
    // buffer still holds its preset error status, so it cannot read as a successful connect.
    const std::vector<uint8_t> connect = reqtest::uilBuffer(0, UIL_FUNC_CONNECT, 2, 0);
    const reqtest::Reply reply = tool.send(connect);
    EXPECT_EQ(reply.ndis, NDIS_STATUS_NOT_ACCEPTED);
    EXPECT_EQ(reply.bytes, connect);

    // The ordinary removal must still run to its end after the surprise event and give every pool
    // block back.
    a.m.run([&] { a.m.ndis.removeAdapter(*a.adapter); });
    EXPECT_FALSE(a.adapter->started());
    EXPECT_EQ(a.m.poolBlocks(), 0u);
}

// The three vectors run in parallel, one entry per event, so they must have the same length within
// a row.
struct PowerCase {
    const char* what;
    uint32_t powerMode;
    std::vector<bool> acOnline;   // the events, in order
    std::vector<uint16_t> kept;   // 0xFC09 after each
    std::vector<size_t> replays;  // puts of 0xFC09 after each, counted from the start
};

TEST(PnpEvents, PowerProfileSwitchesPowerManagementUnderPowerModeTwo) {
    if (!kBuildNdis51) GTEST_SKIP() << "NDIS 5.0 delivers no PnP events";
    // In the first row the kept value starts at 1, so the battery event changes nothing and sends
    // nothing. The first AC event makes it 0 with one put, the second AC event adds none, and the
    // return to battery makes it 1 with the second put. The other modes ignore the profile, so
    // nothing is replayed.
    const PowerCase cases[] = {
        {"PowerMode 2: battery as assumed, then AC, AC, battery",
         2,
         {false, true, true, false},
         {1, 0, 0, 1},
         {0, 1, 1, 2}},
        {"PowerMode 1: always on", 1, {true, false}, {1, 1}, {0, 0}},
        {"PowerMode 0: always off", 0, {false, true}, {0, 0}, {0, 0}},
    };
    for (const PowerCase& c : cases) {
        SCOPED_TRACE(c.what);
        CoreRig r;
        r.start([&](MapConfigSource& v) { v.setDword("PowerMode", c.powerMode); });
        ASSERT_TRUE(r.a);
        for (size_t i = 0; i < c.acOnline.size(); ++i) {
            SCOPED_TRACE(i);
            r.run([&] { r.m->ndis.powerProfile(c.acOnline[i]); });
            EXPECT_EQ(r.a->kept.powerManagement.value(), c.kept[i]);
            // The profile itself is recorded under mode 2 only; in the other modes the field stays
            // 0.
            EXPECT_EQ(r.a->powerProfile, c.powerMode == 2 ? ULONG(c.acOnline[i]) : 0u);
            const auto puts = r.putsOf(0xFC09);
            // The count is cumulative, so a redundant put shows up at the event that caused it.
            ASSERT_EQ(puts.size(), c.replays[i]);
            if (!puts.empty()) {
                EXPECT_EQ(puts.back().data.at(0), c.kept[i]);
            }
        }
    }
}

TEST(PnpEvents, PowerEventWithoutItsProfileOrWhileBlockedLeavesTheCardAlone) {
    if (!kBuildNdis51) GTEST_SKIP() << "NDIS 5.0 delivers no PnP events";
    struct Case {
        const char* what;
        std::vector<uint8_t> buffer;
        bool blocked;
        uint16_t kept;
    };
    // The first three rows carry no usable profile and must leave the kept value at 1. The blocked
    // row carries a valid one, so the value moves to 0 although nothing is sent.
    const Case cases[] = {
        {"no buffer", {}, false, 1},
        {"two bytes", {1, 0}, false, 1},
        {"an unknown profile", infotest::u32Bytes(7), false, 1},
        {"blocked: only the kept value", infotest::u32Bytes(NdisPowerProfileAcOnline), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CoreRig r;
        r.start([](MapConfigSource& v) { v.setDword("PowerMode", 2); });
        ASSERT_TRUE(r.a);
        // Set after the start, so that the start itself runs unblocked in every row.
        r.a->blocked = c.blocked ? 1 : 0;
        std::vector<uint8_t> buffer = c.buffer;
        r.run([&] {
            // An empty vector's data() need not be null, so the null pointer is passed explicitly.
            UNPnPEventNotify(r.adapter->context(), NdisDevicePnPEventPowerProfileChanged,
                             buffer.empty() ? nullptr : buffer.data(),
                             static_cast<ULONG>(buffer.size()));
        });
        EXPECT_EQ(r.a->kept.powerManagement.value(), c.kept);
        EXPECT_TRUE(r.fake.log.empty());
    }
}

// This reads the simulated card's own record instead of the driver's kept copy. Two simulated
// seconds after each switch leave time for the rejoin.
TEST(PnpEvents, AcPowerTurnsTheCardsPowerSaveOffAndItRejoins) {
    if (!kBuildNdis51) GTEST_SKIP() << "NDIS 5.0 delivers no PnP events";
    reqtest::RunningAdapter a([](MapConfigSource& v) { v.setDword("PowerMode", 2); });
    EXPECT_EQ(a.cardValue(0xFC09), 1) << "on battery until told otherwise";
    a.m.run([&] { a.m.ndis.powerProfile(true); });
    a.m.runFor(sched::seconds(2));
    EXPECT_EQ(a.cardValue(0xFC09), 0);
    EXPECT_EQ(a.core().mediaState, NDIS_STATUS_MEDIA_CONNECT);
    a.m.run([&] { a.m.ndis.powerProfile(false); });
    a.m.runFor(sched::seconds(2));
    EXPECT_EQ(a.cardValue(0xFC09), 1);
    EXPECT_EQ(a.card().violations().total(), 0u);
}

TEST(Shutdown, SwitchesThePortOffUnlessBlockedAndQuiescesTheTransport) {
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "blocked" : "not blocked");
        reqtest::RunningAdapter a;
        ASSERT_TRUE(a.card().mac().portEnabled(0));
        a.core().blocked = blocked ? 1 : 0;
        a.m.shutdown();
        // The port stays enabled exactly when the adapter was blocked, while the single suspend
        // notice is expected either way.
        EXPECT_EQ(a.card().mac().portEnabled(0), blocked);
        EXPECT_EQ(a.card().stats().suspendNotices, 1u);
    }
}

}  // namespace
