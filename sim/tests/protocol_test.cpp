/*
 * Drives the simulated adapter from a scripted host and checks the message layer: framing,
 * numbering, injected faults and the retiring of idle reads. A test sends raw or numbered
 * messages, lets scheduler time pass with run, then compares what the host received with the
 * device's counters. Messages and counters pile up for the life of a Fixture, so later
 * expectations include earlier traffic.
 */
#include <gtest/gtest.h>

#include "sim/tests/test_host.h"

namespace {

using namespace sim::test;
using kern::usb::Handshake;

// Members are built in this order: air must exist before dev takes its address, and dev before
// host refers to it. A failed open is reported with EXPECT because an ASSERT macro returns, which
// a constructor does not allow.
struct Fixture {
    sched::Scheduler sch;
    sim::air::Air air{sim::air::defaultScenario()};
    Rq630 dev;
    TestHost host{dev};
    explicit Fixture(AdapterOptions o = {}) : dev(std::move(o), &air) { EXPECT_TRUE(host.open()); }
    // Searches from the newest message back and passes over messages that carry a record. Empty
    // until a header-only message has arrived.
    std::optional<Received> lastAck() {
        for (auto it = host.received().rbegin(); it != host.received().rend(); ++it)
            if (it->header.kind == kKindHeaderOnly) return *it;
        return std::nullopt;
    }
};

TEST(Wire, ChecksumAndWrittenLength) {
    const uint8_t h[8] = {0x10, 0x02, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00};
    // Matches a sum that is doubled before each byte is added: 0x10 * 128 + 0x02 * 64 + 0x20 * 8 =
    // 0x0980.
    EXPECT_EQ(headerChecksum(h), 0x0980);
    // Framing adds 10 bytes, and a total that is a multiple of 64 gets one more, so the transfer
    // ends in a short packet: 54 + 10 = 64 becomes 65, while 53 + 10 = 63 stays.
    struct Case {
        size_t payload, written;
    } cases[] = {{54, 65}, {53, 63}, {118, 129}, {0, 10}};
    for (auto c : cases) EXPECT_EQ(writtenLength(c.payload), c.written) << c.payload;
}

TEST(Protocol, MalformedMessagesAreCountedAndDropped) {
    Fixture f;
    Header h;
    h.kind = kKindReliable;
    auto good = buildMessage(h, encodeLtv(0xFD20, {}));
    struct Case {
        std::function<void(std::vector<uint8_t>&)> spoil;
        Violation v;
    } cases[] = {
        {[](auto& m) { m[0] = 0x11; }, Violation::BadMagic},
        {[](auto& m) { m[8] ^= 1; }, Violation::BadChecksum},
        {[](auto& m) {
             m.push_back(0);
             m.push_back(0);
         },
         Violation::BadLength},
        {[](auto& m) { m.resize(6); }, Violation::BadLength},
    };
    for (auto& c : cases) {
        auto m = good;
        c.spoil(m);
        f.host.sendWire(m);
        // One Fixture serves the whole loop, so BadLength adds up: the case at index 2 expects 1,
        // the one at index 3 expects 1 + 1 = 2.
        EXPECT_EQ(f.dev.violations().count(c.v),
                  c.v == Violation::BadLength ? 1u + (&c - cases == 3) : 1u);
    }
    // A record whose length disagrees with the payload, a host ack, an unknown kind.
    Header r;
    r.kind = kKindReliable;
    // Length 5 promises the type word and four data words, but the payload ends after the type.
    f.host.sendWire(buildMessage(r, std::vector<uint8_t>{5, 0, 0x20, 0xFD}));
    r.kind = 0x07;
    f.host.sendWire(buildMessage(r, {}));
    Header ack;
    ack.kind = kKindHeaderOnly;
    ack.ack = 3;
    f.host.sendWire(buildMessage(ack, {}));
    f.host.run(sched::ms(50));
    EXPECT_EQ(f.dev.violations().count(Violation::BadRecord), 1u);
    EXPECT_EQ(f.dev.violations().count(Violation::UnknownKind), 1u);
    EXPECT_EQ(f.dev.violations().count(Violation::NonZeroAck), 1u);
    EXPECT_TRUE(f.host.records(0xFD20).empty());
}

TEST(Protocol, NumberingAcknowledgesDuplicatesAndAsksForRestartOnAGap) {
    Fixture f;
    f.host.sendHeaderOnly();
    f.host.run(sched::ms(10));
    ASSERT_TRUE(f.lastAck());
    EXPECT_EQ(f.lastAck()->header.ack, 0);  // nothing received yet
    ASSERT_TRUE(f.host.get(0xFD20));        // number 0 resynchronizes
    f.host.sendReliableAs(1, 0xFD02, {});
    f.host.run(sched::ms(10));
    EXPECT_EQ(f.host.records(0xFD02).size(), 1u);
    f.host.sendReliableAs(1, 0xFD02, {});  // the same again
    f.host.run(sched::ms(10));
    EXPECT_EQ(f.host.records(0xFD02).size(), 1u);
    EXPECT_EQ(f.dev.stats().duplicates, 1u);
    // An acknowledgement names the next number expected: 2 after message 1, and the duplicate does
    // not move it.
    EXPECT_EQ(f.lastAck()->header.ack, 2);
    f.host.sendReliableAs(5, 0xFD0B, {});  // 2 to 4 never came
    f.host.run(sched::ms(10));
    EXPECT_EQ(f.dev.violations().count(Violation::SequenceGap), 1u);
    // The gap leaves 2 as the expected number and adds the restart flag; message 5 gets no answer.
    EXPECT_EQ(f.lastAck()->header.ack, kAckRestart | 2);
    EXPECT_TRUE(f.host.records(0xFD0B).empty());
    // The host resends from 2: in order again.
    f.host.sendReliableAs(2, 0xFD0B, {});
    f.host.run(sched::ms(10));
    EXPECT_EQ(f.host.records(0xFD0B).size(), 1u);
    // A keep-alive naming a number past ours means messages were lost.
    f.host.setNextNumber(9);
    f.host.sendHeaderOnly();
    f.host.run(sched::ms(10));
    // Message 2 was accepted, so 3 is expected now. The restart for the gap and this one make the
    // two counted below.
    EXPECT_EQ(f.lastAck()->header.ack, kAckRestart | 3);
    EXPECT_EQ(f.dev.stats().restartRequests, 2u);
}

TEST(Protocol, NumbersWrapFrom127ToOne) {
    Fixture f;
    // A fresh device accepts 126 as the start of the numbering. After 127 comes 1, because 0 is
    // the number that resynchronizes.
    f.host.sendReliableAs(126, 0xFD20, {});
    f.host.sendReliableAs(127, 0xFD20, {});
    f.host.sendReliableAs(1, 0xFD20, {});
    f.host.run(sched::ms(20));
    EXPECT_EQ(f.host.records(0xFD20).size(), 3u);
    EXPECT_EQ(f.dev.violations().total(), 0u);
}

TEST(Protocol, MessagesArriveInOrder) {
    Fixture f;
    for (uint16_t t : {0xFD02, 0xFD0B, 0xFD20, 0xFD21, 0xFD03}) f.host.sendReliable(t, {});
    f.host.run(sched::ms(50));
    std::vector<uint16_t> got;
    for (auto& r : f.host.received())
        if (r.record) got.push_back(r.record->type);
    EXPECT_EQ(got, (std::vector<uint16_t>{0xFD02, 0xFD0B, 0xFD20, 0xFD21, 0xFD03}));
}

// Each fault, once, on a request and the one after it: what the host sees.
TEST(Protocol, EveryMessageFaultInBothDirections) {
    // The host resends nothing by itself, so a request lost on the way out leaves a gap before the
    // next one. Faults on the way in strike after the device has accepted the request, so its
    // numbering stays intact. Totals include the first count: Duplicate In gives 2, then 2 + 1 =
    // 3.
    struct Case {
        MessageFault fault;
        Direction dir;
        size_t answersFirst;  // answers to the first request soon after it
        size_t answersTotal;  // after the second request too
        Violation counted;
        uint64_t violations;
    } cases[] = {
        {MessageFault::Drop, Direction::Out, 0, 0, Violation::SequenceGap,
         1},  // the second is a gap
        {MessageFault::Duplicate, Direction::Out, 1, 2, Violation::SequenceGap, 0},
        {MessageFault::Corrupt, Direction::Out, 0, 0, Violation::BadChecksum, 1},  // and then a gap
        {MessageFault::Delay, Direction::Out, 0, 1, Violation::SequenceGap,
         1},  // second overtakes it
        {MessageFault::Reorder, Direction::Out, 0, 1, Violation::SequenceGap, 1},
        {MessageFault::Drop, Direction::In, 0, 1, Violation::SequenceGap, 0},
        {MessageFault::Duplicate, Direction::In, 2, 3, Violation::SequenceGap, 0},
        {MessageFault::Corrupt, Direction::In, 0, 1, Violation::SequenceGap, 0},
        {MessageFault::Delay, Direction::In, 0, 2, Violation::SequenceGap, 0},
        {MessageFault::Reorder, Direction::In, 0, 2, Violation::SequenceGap, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault) * 10 + static_cast<int>(c.dir));
        Fixture f;
        // Done before the fault is armed, so the fault is not spent on it, and with another type
        // than the one counted below.
        ASSERT_TRUE(f.host.get(0xFD02));  // numbering under way
        // Falls between the two checks, at 20 ms and at 20 + 400 = 420 ms, so a delayed message is
        // missing from the first count but has arrived by the second.
        f.dev.faults().delayBy = sched::ms(300);
        f.dev.faults().next(c.fault, c.dir);
        f.host.sendReliable(0xFD20, {});
        f.host.run(sched::ms(20));
        size_t good = 0, bad = 0;
        for (auto& r : f.host.received()) {
            good += r.record && r.record->type == 0xFD20;
            bad += r.bad;
        }
        EXPECT_EQ(good, c.answersFirst);
        f.host.sendReliable(0xFD20, {});
        f.host.run(sched::ms(400));
        good = 0;
        bad = 0;
        for (auto& r : f.host.received()) {
            good += r.record && r.record->type == 0xFD20;
            bad += r.bad;
        }
        EXPECT_EQ(good, c.answersTotal);
        EXPECT_EQ(f.dev.violations().count(c.counted), c.violations);
        EXPECT_EQ(bad, c.fault == MessageFault::Corrupt && c.dir == Direction::In ? 1u : 0u);
    }
}

TEST(Protocol, ProbabilisticFaultsRepeatWithTheSeed) {
    auto run = [](uint64_t seed) {
        Fixture f;
        f.dev.faults().reseed(seed);
        f.dev.faults().set(MessageFault::Drop, Direction::In, 0.3);
        for (int i = 0; i < 40; ++i) f.host.sendReliable(0xFD20, {});
        f.host.run(sched::ms(100));
        return f.host.records(0xFD20).size();
    };
    EXPECT_EQ(run(7), run(7));
    // At a drop rate of 0.3 about 28 of the 40 answers should remain; the loose bounds show that
    // some were lost, but far from all.
    EXPECT_LT(run(7), 40u);
    EXPECT_GT(run(7), 10u);
}

TEST(Protocol, SilentMacStillAcknowledges) {
    Fixture f;
    f.dev.faults().silent = true;
    f.host.sendReliable(0xFD20, {});
    f.host.run(sched::seconds(2));
    EXPECT_TRUE(f.host.records(0xFD20).empty());
    ASSERT_TRUE(f.lastAck());
    // Request 0 was taken in, so 1 is expected next, although the request itself stays unanswered.
    EXPECT_EQ(f.lastAck()->header.ack, 1);
}

TEST(Protocol, BridgeRetiresAfterIdleTimeAndWakesThroughTheInterruptPipe) {
    Fixture f;
    f.host.setFeature(3);  // power save on
    f.host.get(0xFD20);
    f.host.run(sched::ms(249));
    EXPECT_EQ(f.host.retires(), 0u);
    f.host.run(sched::ms(10));
    EXPECT_EQ(f.host.retires(), 3u);  // every posted read
    EXPECT_TRUE(f.dev.bridge().retired());
    // Something to say: the interrupt read wakes the host, then the answer comes.
    f.host.sendReliable(0xFD02, {});
    auto a = f.host.waitFor(0xFD02, sched::ms(100));
    EXPECT_TRUE(a);
    EXPECT_EQ(f.host.wakes(), 1u);
    // With power save off the reads are never retired.
    f.host.setFeature(2);
    // The wait above lasts at most 100 ms, less than the idle limit, so the count was still 3 when
    // power save went off. Two seconds is many times that limit.
    f.host.run(sched::seconds(2));
    EXPECT_EQ(f.host.retires(), 3u);
}

}  // namespace
