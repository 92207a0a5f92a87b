// Record requests against the simulated adapter: round trips, lengths,
// refusals, the retry rule, the power-save record and the read cache.
#include <gtest/gtest.h>

#include "driver/tests/usb_sim_fixture.h"
#include "driver/usb/bus.h"
#include "driver/usb/read_cache.h"

using namespace usbtest;
using sim::rq630::AdapterOptions;

namespace {

TEST(UsbRequests, PutThenGetRoundTrips) {
    SimMachine m;
    ASSERT_NE(m.create(), nullptr);
    EXPECT_EQ(m.put(0xFC0C, {77}), usbresult::kSuccess);
    LTV answer;
    EXPECT_EQ(m.get(0xFC0C, &answer), usbresult::kSuccess);
    EXPECT_EQ(answer.type, 0xFC0C);
    EXPECT_EQ(answer.words, (std::vector<uint16_t>{77}));
    EXPECT_EQ(m.rq().violations().total(), 0u);
}

TEST(UsbRequests, AnswerLengthsAgainstTheCallersRoom) {
    SimMachine m;
    ASSERT_NE(m.create(), nullptr);
    struct Case {
        uint16_t type;
        size_t room;
        uint16_t result;
        size_t words;
    } cases[] = {
        {0xFC01, 4, 0, 3},  // the address fits exactly
        {0xFC01, 2, 8, 1},  // longer than the room: cut, length kept
        {0xFCB0, 4, 0, 0},  // write-only record: empty answer comes back as {1, type}
    };
    for (const Case& c : cases) {
        LTV answer;
        EXPECT_EQ(m.get(c.type, &answer, c.room), c.result) << std::hex << c.type;
        EXPECT_EQ(answer.type, c.type);
        EXPECT_EQ(answer.words.size(), c.words) << std::hex << c.type;
    }
    LTV mac;
    m.get(0xFC01, &mac, 4);
    LTV cut;
    m.get(0xFC01, &cut, 2);
    EXPECT_EQ(cut.words[0], mac.words[0]);
}

TEST(UsbRequests, RequestSizeLimitAndRefusedRecord) {
    SimMachine m;
    ASSERT_NE(m.create(), nullptr);
    const uint64_t before = m.rq().stats().requests;
    EXPECT_EQ(m.put(0x0903, {1}), usbresult::kNoNic);
    EXPECT_EQ(m.put(0xFC0E, std::vector<uint16_t>(1021, 0)), usbresult::kLength);
    EXPECT_EQ(m.rq().stats().requests, before);
    // 1020 words still go out (the adapter answers what it makes of it).
    EXPECT_NE(m.put(0xFC0E, std::vector<uint16_t>(1020, 0)), usbresult::kLength);
    EXPECT_EQ(m.rq().stats().requests, before + 1);
}

TEST(UsbRequests, SilentAdapterTimesOutAfterSixSendsThenOneEachUntilOneSucceeds) {
    SimMachine m;
    ASSERT_NE(m.create(), nullptr);
    m.rq().faults().silent = true;
    auto sends = [&](auto body) {
        const uint64_t before = m.rq().stats().requests;
        body();
        return m.rq().stats().requests - before;
    };
    LTV answer;
    const sched::Nanos start = m.now();
    EXPECT_EQ(sends([&] { EXPECT_EQ(m.get(0xFC0C, &answer), usbresult::kTimeOut); }), 6u);
    const sched::Nanos took = m.now() - start;
    EXPECT_GE(took, sched::seconds(6));
    EXPECT_LE(took, sched::ms(9000));
    EXPECT_EQ(sends([&] { EXPECT_EQ(m.get(0xFC0C, &answer), usbresult::kTimeOut); }), 1u);
    EXPECT_EQ(sends([&] { EXPECT_EQ(m.put(0xFC0C, {5}), usbresult::kTimeOut); }), 1u);
    m.rq().faults().silent = false;
    EXPECT_EQ(sends([&] { EXPECT_EQ(m.get(0xFC0C, &answer), usbresult::kSuccess); }), 1u);
    m.rq().faults().silent = true;
    EXPECT_EQ(sends([&] { EXPECT_EQ(m.get(0xFC0C, &answer), usbresult::kTimeOut); }), 6u);
}

TEST(UsbRequests, TimeOutComesOnTheThirdTick) {
    SimMachine m;
    ASSERT_NE(m.create(), nullptr);
    m.rq().faults().silent = true;
    m.runFor(sched::ms(130));  // anywhere between two ticks
    uint16_t result = 0xFFFF;
    sched::Nanos ended = 0;
    const sched::Nanos start = m.now();
    m.run([&] {
        // At raised level a put is queued and the call returns; the tick ends it.
        kern::KIRQL old;
        kern::KeRaiseIrql(kern::DISPATCH_LEVEL, &old);
        result = USBRequest(m.device, 0xFC0C, std::vector<uint16_t>{1}, nullptr);
        kern::KeLowerIrql(old);
    });
    EXPECT_EQ(result, usbresult::kSuccess);
    m.sched.runUntil([&] { return m.device->requestOwner == 0 && (ended = m.now()) != 0; },
                     sched::seconds(3));
    EXPECT_GT(ended - start, sched::ms(1000));
    EXPECT_LE(ended - start, sched::ms(1500));
}

TEST(UsbRequests, AtRaisedLevelOnlyPutsAreSentAndOneAtATime) {
    SimMachine m;
    ASSERT_NE(m.create(), nullptr);
    uint16_t get = 0, first = 0, second = 0;
    m.run([&] {
        kern::KIRQL old;
        kern::KeRaiseIrql(kern::DISPATCH_LEVEL, &old);
        LTV answer{0xFC0C, {0}};
        get = USBRequest(m.device, 0xFC0C, {}, &answer);
        first = USBRequest(m.device, 0xFC0C, std::vector<uint16_t>{3}, nullptr);
        second = USBRequest(m.device, 0xFC0C, std::vector<uint16_t>{4}, nullptr);
        kern::KeLowerIrql(old);
    });
    EXPECT_EQ(get, usbresult::kBusy);
    EXPECT_EQ(first, usbresult::kSuccess);
    EXPECT_EQ(second, usbresult::kBusy);
    LTV answer;
    EXPECT_EQ(m.get(0xFC0C, &answer), usbresult::kSuccess);
    EXPECT_EQ(answer.words, (std::vector<uint16_t>{3}));
}

TEST(UsbRequests, PowerSaveFollowsRecordFC09) {
    SimMachine m;
    ASSERT_NE(m.create(kUsbOptionPowerSaveFC09), nullptr);
    for (uint16_t v : {1, 1, 2, 0, 0, 2}) m.put(0xFC09, {v});
    EXPECT_EQ(m.features(), (std::vector<uint16_t>{kFeaturePowerSaveOn, kFeaturePowerSaveOff,
                                                   kFeaturePowerSaveOn}));
}

TEST(UsbRequests, ReadCacheAnswersWhileRetiredAndTheInterruptWakesTheReads) {
    SimMachine m;
    USBDevice* d = m.create(kUsbOptionPowerSave, 100, 3);
    ASSERT_NE(d, nullptr);
    LTV fresh;
    ASSERT_EQ(m.get(0xFD43, &fresh, 4), usbresult::kSuccess);
    m.runFor(sched::ms(400));
    ASSERT_TRUE(d->retired);
    ASSERT_TRUE(m.rq().bridge().retired());

    // Within the age limit, from the cache: nothing goes to the adapter.
    const uint64_t before = m.rq().stats().messagesIn;
    LTV cached;
    EXPECT_EQ(m.get(0xFD43, &cached, 4), usbresult::kSuccess);
    EXPECT_EQ(cached, fresh);
    EXPECT_EQ(m.rq().stats().messagesIn, before);
    EXPECT_TRUE(d->retired);

    // Longer than the room: cut, as the request path answers it.
    LTV small;
    EXPECT_EQ(m.get(0xFD43, &small, 2), usbresult::kLength);
    EXPECT_EQ(small.words, (std::vector<uint16_t>{fresh.words[0]}));
    // The tallies inquire is not sent while the bridge sleeps.
    EXPECT_EQ(m.put(0x0860, {0x11, 0xF100, 0, 0}), usbresult::kSuccess);
    EXPECT_EQ(m.rq().stats().messagesIn, before);

    // A record the cache does not hold goes out; the bridge wakes the reads
    // through the interrupt pipe to answer it.
    LTV other;
    EXPECT_EQ(m.get(0xFC0C, &other), usbresult::kSuccess);
    EXPECT_GE(m.rq().stats().wakes, 1u);

    // After the age limit the cached record is asked for again.
    m.runFor(sched::seconds(4));
    ASSERT_TRUE(d->retired);
    const uint64_t requests = m.rq().stats().requests;
    EXPECT_EQ(m.get(0xFD43, &cached, 4), usbresult::kSuccess);
    EXPECT_EQ(m.rq().stats().requests, requests + 1);
    EXPECT_EQ(m.rq().violations().total(), 0u);
}

TEST(UsbRequests, SuspendEndsAWaitingRequestWithTimeOutSoon) {
    SimMachine m;
    ASSERT_NE(m.create(), nullptr);
    auto get = m.waitingGet(0xFC0C);
    const sched::Nanos start = m.now();
    m.run([&] { USBSuspend(m.device); });
    EXPECT_EQ(get->result, usbresult::kTimeOut);
    EXPECT_LE(get->ended - start, sched::ms(250));
    // Suspended: nothing more goes out.
    EXPECT_EQ(m.put(0xFC0C, {1}), usbresult::kNoNic);
}

}  // namespace
