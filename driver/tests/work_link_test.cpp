// The link-status reports of the card and what NDIS is told of them: the
// media indications, the network kept, the out-of-range countdown, port
// type 3, and a card that stops answering while the deferred work waits.
#include <gtest/gtest.h>

#include <vector>

#include "driver/core/core.h"
#include "driver/core/ql_adapter.h"
#include "driver/tests/core_fixture.h"
#include "driver/upper/un_adapter.h"
#include "driver/usb/device.h"

using namespace kern;
using coretest::CoreRig;
using coretest::DriverMachine;

namespace {

constexpr NDIS_STATUS kUp = NDIS_STATUS_MEDIA_CONNECT;
constexpr NDIS_STATUS kDown = NDIS_STATUS_MEDIA_DISCONNECT;

// A running adapter whose card has joined and been indicated; the fake then
// answers for the card, with a network of its own.
struct LinkRig : CoreRig {
    void settle(NDIS_STATUS media) {
        start();
        m->runFor(sched::seconds(2));
        fake.records[0xFD42] = {0x1102, 0x3322, 0x5544};
        fake.records[0xFD41] = {
            5, 'c' | 'e' << 8, 'l' | 'l' << 8, 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        fake.log.clear();
        a->mediaState = media;
        seen = statuses().size();
    }
    // Values the card reported back to back, handled before the timer runs.
    void report(std::vector<uint16_t> values) {
        run([&] {
            for (uint16_t v : values) {
                a->ifb->f.linkStatus = v;
                QLLinkStatus(a);
            }
        });
    }
    // A report as the transport's dispatch leaves it for the next tick.
    void reportToTransport(uint16_t value) {
        InterlockedExchange(&m->upper(adapter)->usb->linkStatus, value);
    }
    const std::vector<NDIS_STATUS>& statuses() const { return adapter->protocol().statuses; }
    std::vector<NDIS_STATUS> indicated() {
        m->runFor(sched::ms(10));
        return {statuses().begin() + static_cast<std::ptrdiff_t>(seen), statuses().end()};
    }
    size_t seen = 0;
};

// The simulated card in the default air, joined and indicated.
NdisAdapter* startJoined(DriverMachine& m) {
    if (m.load() != STATUS_SUCCESS) return nullptr;
    m.addCard();
    NdisAdapter* a = m.start(0);
    m.runFor(sched::seconds(2));
    return a->started() && m.core(a)->mediaState == kUp ? a : nullptr;
}

struct LinkCase {
    const char* what;
    NDIS_STATUS before;
    std::vector<uint16_t> values;
    std::vector<NDIS_STATUS> indicated;
};

TEST(LinkStatus, ReportsBecomeMediaIndications) {
    const LinkCase cases[] = {
        {"connected", kDown, {1}, {kUp}},
        {"connected twice: one indication", kDown, {1, 1}, {kUp}},
        {"connect, disconnect, connect before the timer: the oldest is dropped",
         kDown,
         {1, 2, 1},
         {kDown, kUp}},
        {"disconnected", kUp, {2}, {kDown}},
        {"disconnected while down", kDown, {2}, {}},
        {"access point changed", kUp, {3}, {}},
        {"access point changed while down", kDown, {3}, {kUp}},
        {"in range while down", kDown, {5}, {kUp}},
        {"in range", kUp, {5}, {}},
        {"out of range: not yet lost", kUp, {4}, {}},
        {"other values", kUp, {0, 6, 0xFFFF}, {}},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        LinkRig r;
        r.settle(c.before);
        ASSERT_TRUE(r.a);
        r.report(c.values);
        EXPECT_EQ(r.indicated(), c.indicated);
    }
}

TEST(LinkStatus, ConnectKeepsTheNetworkAndStartsThePollTimer) {
    LinkRig r;
    r.settle(kDown);
    ASSERT_TRUE(r.a);
    r.report({1});
    EXPECT_EQ(r.a->lastBssid, (std::array<uint8_t, 6>{0x02, 0x11, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_EQ(r.a->currentSsid[0], 18);
    EXPECT_EQ(r.a->currentSsid[1], 0xFD41);
    EXPECT_EQ(r.a->currentSsid[2], 5);
    EXPECT_EQ(r.a->currentSsid[3], 'c' | 'e' << 8);
    EXPECT_EQ(r.a->pollTimer, 16);

    // In range while connected asks the card but keeps the BSSID it has.
    r.fake.records[0xFD42] = {0x0A0A, 0x0B0B, 0x0C0C};
    r.fake.log.clear();
    r.report({5});
    EXPECT_EQ(r.fake.requestsOf(0xFD42).size(), 1u);
    EXPECT_EQ(r.a->lastBssid[1], 0x11);
    // An access point change takes the new one.
    r.report({3});
    EXPECT_EQ(r.a->lastBssid[1], 0x0A);
}

struct RangeCase {
    const char* what;
    bool backInRange;
    std::vector<NDIS_STATUS> after9s, after11s, after15s;
};

TEST(LinkStatus, OutOfRangeIsLostAfterFortyRunsUnlessBackInRange) {
    const RangeCase cases[] = {
        {"no further report", false, {}, {kDown}, {kDown}},
        {"back in range after 5 s", true, {}, {}, {}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        LinkRig r;
        r.settle(kUp);
        ASSERT_TRUE(r.a);
        r.report({4});
        r.m->runFor(sched::seconds(5));
        if (c.backInRange) r.report({5});
        r.m->runFor(sched::seconds(4));
        EXPECT_EQ(r.indicated(), c.after9s);
        r.m->runFor(sched::seconds(2));
        EXPECT_EQ(r.indicated(), c.after11s);
        r.m->runFor(sched::seconds(4));
        EXPECT_EQ(r.indicated(), c.after15s);
    }
}

TEST(LinkStatus, CardLeavingRangeAndComingBackIndicatesNothing) {
    DriverMachine m;
    NdisAdapter* a = startJoined(m);
    ASSERT_TRUE(a);
    const size_t seen = a->protocol().statuses.size();
    m.air.apply({0, "Tarnet-AP-1", sim::air::Event::Kind::OutOfRange, 0});
    m.runFor(sched::seconds(5));
    m.air.apply({0, "Tarnet-AP-1", sim::air::Event::Kind::InRange, 0});
    m.runFor(sched::seconds(20));
    EXPECT_EQ(a->protocol().statuses.size(), seen);
    EXPECT_EQ(m.core(a)->outOfRangeCountdown, 0);
}

TEST(LinkStatus, PortTypeThreeLeavesTheReportsUntaken) {
    LinkRig r;
    r.settle(kDown);
    ASSERT_TRUE(r.a);
    r.a->kept.portType.value() = 3;
    r.reportToTransport(1);
    r.m->runFor(sched::seconds(2));
    EXPECT_TRUE(r.indicated().empty());
    EXPECT_EQ(r.m->upper(r.adapter)->usb->linkStatus, 1);
    r.a->kept.portType.value() = 1;
    r.m->runFor(sched::seconds(1));
    EXPECT_EQ(r.indicated(), std::vector<NDIS_STATUS>{kUp});
}

TEST(LinkStatus, SilentCardEndsTheDeferredWorkInTimeOuts) {
    DriverMachine m;
    NdisAdapter* a = startJoined(m);
    ASSERT_TRUE(a);
    const size_t seen = a->protocol().statuses.size();
    USBDevice* usb = m.upper(a)->usb;

    m.card(0).faults().silent = true;
    // In range while connected: the deferred work asks for the BSSID and
    // waits for an answer that never comes.
    InterlockedExchange(&usb->linkStatus, 5);
    m.runFor(sched::seconds(1));
    InterlockedExchange(&usb->linkStatus, 2);
    m.runFor(sched::seconds(4));
    EXPECT_EQ(a->protocol().statuses.size(), seen) << "still waiting";
    m.runFor(sched::seconds(10));
    ASSERT_EQ(a->protocol().statuses.size(), seen + 1) << "the work went on after the time-outs";
    EXPECT_EQ(a->protocol().statuses.back(), kDown);
}

}  // namespace
