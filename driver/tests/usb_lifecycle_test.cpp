// Suspend and destroy: nothing left running, submitted or allocated.
#include <gtest/gtest.h>

#include "driver/tests/usb_sim_fixture.h"
#include "driver/usb/transport.h"

using namespace usbtest;

namespace {

constexpr kern::ULONG kIrpTag = kern::poolTag('I', 'r', 'p', ' ');

// Call it after the device is destroyed. Empty pools and no outstanding transfers show the state
// at that moment; the two counters taken before ten simulated seconds and compared after them show
// that no leftover timer or task submits anything later.
void expectNothingLeft(Machine& m) {
    EXPECT_EQ(m.kernel.poolInUse(kUsbPoolTag).allocations, 0u);
    EXPECT_EQ(m.kernel.poolInUse(kIrpTag).allocations, 0u);
    EXPECT_EQ(m.port.transfersOutstanding(), 0u);
    const uint64_t submitted = m.port.transfersSubmitted();
    const size_t controls = m.port.controls().size();
    m.runFor(sched::seconds(10));
    EXPECT_EQ(m.port.transfersSubmitted(), submitted);
    EXPECT_EQ(m.port.controls().size(), controls);
}

TEST(UsbLifecycle, DestroyAfterTrafficLeavesNothing) {
    SimMachine m;
    ASSERT_NE(m.create(kUsbOptionPowerSave, 100), nullptr);
    LTV answer;
    EXPECT_EQ(m.get(0xFD43, &answer, 4), usbresult::kSuccess);
    m.runFor(sched::seconds(2));
    m.destroy();
    expectNothingLeft(m);
    EXPECT_EQ(m.rq().stats().suspendNotices, 1u);
}

TEST(UsbLifecycle, SuspendStopsEverythingThenDestroyFrees) {
    SimMachine m;
    USBDevice* d = m.create();
    ASSERT_NE(d, nullptr);
    m.run([&] { USBSuspend(d); });
    // Suspend stops the transport but does not free the device, so d may still be read here, up to
    // the destroy below.
    EXPECT_FALSE(USBIsOpen(d));
    EXPECT_FALSE(USBIsRunning(d));
    EXPECT_EQ(m.port.transfersOutstanding(), 0u);
    EXPECT_EQ(USBHeldMessages(d), 0);
    // The free list is back at its full count, so no message is still out with a read, a write or
    // a queue.
    EXPECT_EQ(MessageListCount(&d->pool), kUsbPoolMessages);
    const uint64_t submitted = m.port.transfersSubmitted();
    m.runFor(sched::seconds(5));
    EXPECT_EQ(m.port.transfersSubmitted(), submitted);
    m.destroy();
    expectNothingLeft(m);
}

TEST(UsbLifecycle, DestroyWaitsForWritesTheDeviceHolds) {
    DeviceMachine m;
    ASSERT_NE(m.create(), nullptr);
    // Writes stay uncompleted from here on, so the destroy below has to deal with transfers that
    // are still submitted.
    m.dev.holdWrites = true;
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> frame(60, uint8_t(i));
        m.run([&] { USBSendDiag(m.device, frame); });
    }
    m.settle();
    EXPECT_GE(m.dev.writesHeld(), 3u);
    m.destroy();
    EXPECT_EQ(m.dev.writesHeld(), 0u);
    expectNothingLeft(m);
}

TEST(UsbLifecycle, UnpluggedAdapterStopsTheTransportAndEndsTheRequest) {
    SimMachine m;
    ASSERT_NE(m.create(), nullptr);
    auto get = m.waitingGet(0xFC0C);
    // Taken before the unplug, so the 50 ms bound covers the whole path from the unplug to the end
    // of the waiting get.
    const sched::Nanos start = m.now();
    m.port.unplug();
    m.runFor(sched::ms(100));
    EXPECT_EQ(get->result, usbresult::kNoNic);
    EXPECT_LE(get->ended - start, sched::ms(50));
    EXPECT_FALSE(USBIsRunning(m.device));
    EXPECT_EQ(m.put(0xFC0C, {1}), usbresult::kNoNic);
    m.destroy();
    expectNothingLeft(m);
}

}  // namespace
