// Every transport fault the simulated adapter can commit: the restart and
// the protocol reset recover with no request lost and none answered twice.
#include <gtest/gtest.h>

#include "driver/tests/usb_sim_fixture.h"

using namespace usbtest;
using sim::rq630::Direction;
using sim::rq630::MessageFault;

namespace {

struct FaultCase {
    const char* name;
    std::function<void(sim::rq630::Rq630&)> inject;
    std::function<void(sim::rq630::Rq630&)> heal = {};  // three seconds later
};

class Recovery : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Recovery, EveryRequestIsAnsweredOnceWithItsOwnAnswer) {
    SimMachine m;
    ASSERT_NE(m.create(), nullptr);
    GetParam().inject(m.rq());
    sched::Timer heal;
    if (GetParam().heal) heal.set(sched::seconds(3), [&] { GetParam().heal(m.rq()); });
    for (uint16_t i = 1; i <= 25; ++i) {
        ASSERT_EQ(m.put(0xFC0C, {i}), usbresult::kSuccess) << "put " << i;
        LTV answer;
        ASSERT_EQ(m.get(0xFC0C, &answer), usbresult::kSuccess) << "get " << i;
        ASSERT_EQ(answer.type, 0xFC0C);
        ASSERT_EQ(answer.words, (std::vector<uint16_t>{i})) << "get " << i;
    }
    EXPECT_TRUE(USBIsRunning(m.device));
    if (GetParam().heal) {
        EXPECT_GE(m.device->writeErrors, 2u);
    }
    // The bridge saw nothing a host must not send.
    const auto& v = m.rq().violations();
    using sim::rq630::Violation;
    for (Violation bad :
         {Violation::BadMagic, Violation::BadLength, Violation::NonZeroAck, Violation::UnknownKind,
          Violation::BadRecord, Violation::HeaderOnlyWithPayload})
        EXPECT_EQ(v.count(bad), 0u) << sim::rq630::violationName(bad);
}

FaultCase messageFault(const char* name, MessageFault f, Direction d, double p) {
    return {name, [f, d, p](sim::rq630::Rq630& a) { a.faults().set(f, d, p); }};
}

INSTANTIATE_TEST_SUITE_P(
    Usb, Recovery,
    ::testing::Values(
        messageFault("DropOut", MessageFault::Drop, Direction::Out, 0.1),
        messageFault("DropIn", MessageFault::Drop, Direction::In, 0.1),
        messageFault("DuplicateOut", MessageFault::Duplicate, Direction::Out, 0.2),
        messageFault("DuplicateIn", MessageFault::Duplicate, Direction::In, 0.2),
        messageFault("ReorderOut", MessageFault::Reorder, Direction::Out, 0.2),
        messageFault("ReorderIn", MessageFault::Reorder, Direction::In, 0.2),
        messageFault("CorruptOut", MessageFault::Corrupt, Direction::Out, 0.1),
        messageFault("CorruptIn", MessageFault::Corrupt, Direction::In, 0.1),
        messageFault("DelayOut", MessageFault::Delay, Direction::Out, 0.2),
        messageFault("DelayIn", MessageFault::Delay, Direction::In, 0.2),
        FaultCase{"LongDelayIn",
                  [](sim::rq630::Rq630& a) {
                      a.faults().delayBy = sched::ms(1400);
                      a.faults().set(MessageFault::Delay, Direction::In, 0.2);
                  }},
        // Two write time-outs in a row reset the protocol.
        FaultCase{"WritesUnansweredForAWhile", [](sim::rq630::Rq630& a) { a.faults().stall(0x02); },
                  [](sim::rq630::Rq630& a) { a.faults().stall(0x02, false); }},
        FaultCase{"HaltedBulkOut", [](sim::rq630::Rq630& a) { a.faults().halt(0x02); }},
        FaultCase{"HaltedBulkIn", [](sim::rq630::Rq630& a) { a.faults().halt(0x82); }},
        FaultCase{"EverythingAtOnce",
                  [](sim::rq630::Rq630& a) {
                      for (auto f :
                           {MessageFault::Drop, MessageFault::Duplicate, MessageFault::Reorder,
                            MessageFault::Corrupt, MessageFault::Delay})
                          for (auto d : {Direction::Out, Direction::In}) a.faults().set(f, d, 0.03);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UsbRecovery, LostRequestIsResentOnTheBridgesRestart) {
    SimMachine m;
    ASSERT_NE(m.create(), nullptr);
    ASSERT_EQ(m.put(0xFC0C, {1}), usbresult::kSuccess);
    // The next reliable message is lost; the keep-alive shows the bridge the gap.
    m.rq().faults().next(MessageFault::Drop, Direction::Out, 1);
    const uint64_t handled = m.rq().stats().requests;
    EXPECT_EQ(m.put(0xFC0C, {2}), usbresult::kSuccess);
    EXPECT_GE(m.rq().stats().restartRequests, 1u);
    EXPECT_EQ(m.rq().stats().requests, handled + 1);  // handled once, not twice
    LTV answer;
    EXPECT_EQ(m.get(0xFC0C, &answer), usbresult::kSuccess);
    EXPECT_EQ(answer.words, (std::vector<uint16_t>{2}));
}

// Deferred work waits in the tick's work item for its answer: the tick's
// keep-alive still goes out, so that a bridge whose one call for a lost
// message was lost too asks for it again, and the request is answered.
TEST(UsbRecovery, ALostMessageIsAskedForAgainWhileTheTicksDeferredWorkWaits) {
    SimMachine m;
    ASSERT_NE(m.create(), nullptr);
    ASSERT_EQ(m.put(0xFC0C, {7}), usbresult::kSuccess);
    uint16_t result = 0xFFFF;
    LTV answer;
    answer.type = 0xFC0C;
    answer.available = true;
    answer.words.assign(7, 0);
    bool asked = false;
    m.upper.onDeferred = [&] {
        if (std::exchange(asked, true)) return;
        m.rq().faults().next(MessageFault::Drop, Direction::Out, 1);  // the get
        m.rq().faults().next(MessageFault::Drop, Direction::In, 1);   // the bridge's call
        result = USBRequest(m.device, 0xFC0C, {}, &answer);
    };
    m.runFor(sched::seconds(12));
    EXPECT_EQ(result, usbresult::kSuccess);
    EXPECT_EQ(answer.words, (std::vector<uint16_t>{7}));
    EXPECT_GE(m.rq().stats().restartRequests, 2u);
}

}  // namespace
