// Starting the device: descriptors, configuration, bridge firmware load,
// retire time-out and power save, and the flags of a failed start.
#include <gtest/gtest.h>

#include "driver/tests/usb_sim_fixture.h"
#include "driver/usb/bridge_firmware.h"
#include "driver/usb/bus.h"

using namespace usbtest;

namespace {

// Bytes of bridge memory written with request 0xA0 below the reset
// register, by address.
std::vector<bool> memoryWritten(const Machine& m) {
    // One flag per address from 0 to 8191; a write that runs past the end is counted only up to
    // 8191.
    std::vector<bool> out(8192, false);
    // Type bits of 0x40 under the mask 0x60 mark a vendor request. Its wValue is the address of
    // the first byte, so 16 bytes written at 768 set the flags 768 to 783.
    for (const auto& c : m.port.controls())
        if ((c.setup.bmRequestType & 0x60) == 0x40 && c.setup.bRequest == kVendorWriteMemory &&
            c.setup.wValue < 8192)
            for (size_t i = 0; i < c.dataOut.size() && c.setup.wValue + i < 8192; ++i)
                out[c.setup.wValue + i] = true;
    return out;
}

// The fields up to options set up the adapter and the driver; those from alternate on are what the
// started device must show.
struct StartCase {
    const char* name;
    uint16_t vendor, product;
    bool interruptEndpoint;
    bool resident;
    uint32_t options;
    uint8_t alternate;
    bool partial;
    bool interruptPipe;
    bool powerSave;
};

class DeviceStarts : public ::testing::TestWithParam<StartCase> {};

TEST_P(DeviceStarts, AgainstTheSimulatedAdapter) {
    const StartCase& c = GetParam();
    sim::rq630::AdapterOptions o;
    o.vendorId = c.vendor;
    o.productId = c.product;
    o.interruptEndpoint = c.interruptEndpoint;
    o.residentRegion = c.resident;
    SimMachine m(o);
    // 200 is the retire time asked for; the adapter must report the same value below.
    USBDevice* d = m.create(c.options, 200);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->flags & (kUsbStarted | kUsbRunning), kUsbStarted | kUsbRunning);
    EXPECT_TRUE(USBIsOpen(d));
    EXPECT_TRUE(m.rq().bridgeRunning());
    EXPECT_FALSE(m.rq().processorHeld());
    EXPECT_EQ(m.rq().alternateSetting(), c.alternate);
    EXPECT_EQ(m.rq().retireTime(), 200);
    EXPECT_EQ(d->interruptIn != nullptr, c.interruptPipe);
    EXPECT_EQ(m.rq().powerSave(), c.powerSave);
    EXPECT_EQ(m.rq().violations().total(), 0u);
    const auto written = memoryWritten(m);
    // The resident region covers 256 to 767. A partial load writes around it, so its neighbours
    // 255 and 768 have to be written in either kind of load.
    EXPECT_TRUE(written[0] && written[255] && written[768] && written[6975]);
    // After a partial load neither edge of the region may be written; for a full load one written
    // edge is enough here.
    EXPECT_EQ(written[256] || written[767], !c.partial);
    EXPECT_EQ(m.controlsWith(kVendorBridgeStarted), 1u);
    // The board records reach the control layer.
    EXPECT_GT(USBBoardInfo(d).size(), 2u);
}

// An interrupt endpoint alone does not give an interrupt pipe: PartialLoad has the endpoint but
// expects no pipe, and kUsbOptionPowerSave makes the difference. The last case sets
// kUsbOptionPowerSaveFC09 on an adapter without the endpoint and starts with power save off.
INSTANTIATE_TEST_SUITE_P(
    Usb, DeviceStarts,
    ::testing::Values(StartCase{"PartialLoad", 0xE2A7, 0x0082, true, true, 0, 0, true, false,
                                false},
                      StartCase{"FullLoadWithoutResidentRegion", 0xE2A7, 0x0082, true, false, 0, 0,
                                false, false, false},
                      StartCase{"BridgeIdentityUsesAlternateOne", 0x0547, 0x0080, true, true, 0, 1,
                                true, false, false},
                      StartCase{"PowerSaveFromStartUsesTheInterruptPipe", 0xE2A7, 0x0082, true,
                                true, kUsbOptionPowerSave, 0, true, true, true},
                      StartCase{"WithoutInterruptEndpoint", 0xE2A7, 0x0082, false, true,
                                kUsbOptionPowerSaveFC09, 0, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The test device puts the region at 256. With 512 or 256 bytes it is left out of the load; with
// 600 bytes, or without the descriptor, everything is written.
TEST(UsbStart, ResidentRegionDescriptorDecidesBetweenFullAndPartialLoad) {
    struct Case {
        bool resident;
        uint16_t size;
        bool partial;
    } cases[] = {{true, 512, true}, {true, 600, false}, {true, 256, true}, {false, 512, false}};
    for (const Case& c : cases) {
        TestDeviceOptions o;
        o.residentRegion = c.resident;
        o.residentSize = c.size;
        DeviceMachine m(o);
        ASSERT_NE(m.create(), nullptr);
        const auto written = memoryWritten(m);
        // Address 300 lies inside the region for each listed size, even the smallest (256 to 511),
        // so this byte tells the two loads apart.
        EXPECT_EQ(written[300], !c.partial) << c.size;
        EXPECT_TRUE(written[100] && written[800]);
    }
}

struct FailureCase {
    const char* name;
    // Runs before the device is allocated, so the whole start meets the fault.
    std::function<void(DeviceMachine&)> spoil;
    kern::LONG flag;
    // False also covers a start that never wrote the reset register.
    bool heldInReset;
};

class StartFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(StartFailure, LeavesItsFlagAndCreationFails) {
    const FailureCase& c = GetParam();
    TestDeviceOptions o;
    // The endpoints are fixed when the machine is constructed, too early for spoil, so this case
    // is recognised by its name. Renaming it would leave the bulk pipes in place.
    o.bulkPair = std::string(c.name) != "NoBulkPipes";
    DeviceMachine m(o);
    c.spoil(m);
    USBDevice* d = nullptr;
    kern::NTSTATUS status = 0;
    // Allocation and start are called one by one because m.create() gives null on failure, which
    // would leave no device whose flags could be read.
    m.run([&] {
        d = USBAllocateDevice(&m.upper, nullptr, m.port.deviceObject(), 0, 0, 250, 3);
        status = USBStartDevice(d);
    });
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(kern::NT_SUCCESS(status));
    // The mask includes kUsbStarted, so equality also proves that a failed start does not leave
    // the started flag set.
    EXPECT_EQ(d->flags & (kUsbNoPipes | kUsbStartFailed | kUsbStarted), c.flag);
    // Held in reset: the last write to the reset register was a 1.
    uint8_t reset = 0;
    // The requests are walked in the order recorded, each write replacing the one before, so the
    // last one decides.
    for (const auto& ctl : m.port.controls())
        if (ctl.setup.bRequest == kVendorWriteMemory && ctl.setup.wValue == kBridgeResetRegister)
            reset = ctl.dataOut[0];
    EXPECT_EQ(reset == 1, c.heldInReset);
    // Destroying must also work on a device whose start failed, and must give back all pool memory
    // under the driver's tag.
    m.run([&] { USBDestroyDevice(d); });
    EXPECT_EQ(m.kernel.poolInUse(kUsbPoolTag).allocations, 0u);
    // The same failure through the creation gives none.
    EXPECT_EQ(m.create(), nullptr);
}

// Refusing memory writes still lets the reset register be written, as the device refuses only
// lower addresses; the load then fails with the bridge in reset. When only the start request is
// refused, the last reset write is no longer a 1.
INSTANTIATE_TEST_SUITE_P(
    Usb, StartFailure,
    ::testing::Values(FailureCase{"NoBulkPipes", [](DeviceMachine&) {}, kUsbNoPipes, false},
                      FailureCase{"BridgeMemoryRefused",
                                  [](DeviceMachine& m) { m.dev.refuseMemoryWrites = true; },
                                  kUsbStartFailed, true},
                      FailureCase{"BridgeStartRefused",
                                  [](DeviceMachine& m) {
                                      m.dev.refusedVendorRequests.insert(kVendorBridgeStarted);
                                  },
                                  kUsbStartFailed, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UsbStart, OneReadAndOneWriteOnMultiprocessorNtOrWhenAsked) {
    struct Case {
        win32::Edition edition;
        int cpus;
        uint32_t options;
        kern::LONG reads, writes;
    } cases[] = {
        {win32::Edition::WinXP, 1, 0, 3, 4},
        {win32::Edition::WinXP, 2, 0, 1, 1},
        {win32::Edition::Win2000, 2, 0, 1, 1},
        {win32::Edition::WinME, 1, kUsbOptionOneReadOneWrite, 1, 1},
        {win32::Edition::Win98, 1, 0, 3, 4},
    };
    // The limits are read right after the allocation, without a start, so USBAllocateDevice has to
    // set them itself.
    for (const Case& c : cases) {
        Machine m(c.edition, c.cpus);
        m.run([&] {
            USBDevice* d =
                USBAllocateDevice(&m.upper, nullptr, m.port.deviceObject(), 0, c.options, 250, 3);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->readLimit, c.reads);
            EXPECT_EQ(d->writeLimit, c.writes);
            USBDestroyDevice(d);
        });
    }
}

TEST(UsbStart, AllocationFailureAtAnyStepFreesWhatWasMade) {
    constexpr kern::ULONG kIrpTag = kern::poolTag('I', 'r', 'p', ' ');
    // Each round makes a new machine and moves the single failing allocation one further. Rounds
    // in which creation succeeds are allowed: they check the ordinary teardown instead.
    for (int skip = 0; skip < 48; ++skip) {
        SimMachine m;
        m.kernel.failAllocations(kUsbPoolTag, 1, skip);
        USBDevice* d = m.create(kUsbOptionPowerSave);
        // A failed creation must have cleaned up by itself, IRPs included, so this is checked
        // before destroy() gets a chance to help.
        if (!d) {
            EXPECT_EQ(m.kernel.poolInUse(kUsbPoolTag).allocations, 0u) << skip;
            EXPECT_EQ(m.kernel.poolInUse(kIrpTag).allocations, 0u) << skip;
        }
        m.destroy();
        EXPECT_EQ(m.kernel.poolInUse(kUsbPoolTag).allocations, 0u) << skip;
    }
}

TEST(UsbStart, ARegionIsTriedFiveTimes) {
    DeviceMachine m;
    m.dev.refuseMemoryWrites = true;
    EXPECT_EQ(m.create(), nullptr);
    // Each try stalls at its first piece, the one at address 0, so the number of writes there is
    // the number of tries.
    size_t firstPiece = 0;
    for (const auto& c : m.port.controls())
        firstPiece += c.setup.bRequest == kVendorWriteMemory && c.setup.wValue == 0;
    EXPECT_EQ(firstPiece, 5u);
}

TEST(UsbStart, ImageWithoutFirmwareIsNotLoadedButTheStartIsSent) {
    // A full-length image holding nothing but 0xFF counts as having no firmware.
    std::vector<uint8_t> none(kBridgeImageLength, 0xFF);
    USBUseBridgeImage(none);
    // With a resident region the bridge can run without a load, so creation succeeds and one start
    // request goes out. Without the region there is nothing to run: creation fails before any
    // start request.
    for (bool resident : {true, false}) {
        TestDeviceOptions o;
        o.residentRegion = resident;
        DeviceMachine m(o);
        USBDevice* d = m.create();
        EXPECT_EQ(d != nullptr, resident);
        EXPECT_EQ(m.controlsWith(kVendorWriteMemory), 0u);
        EXPECT_EQ(m.controlsWith(kVendorBridgeStarted), resident ? 1u : 0u);
    }
    // The image set above is not tied to a machine, so it is undone for the tests that follow. The
    // loop holds only EXPECT checks, so a failed one still gets here.
    USBUseBridgeImage({});
}

}  // namespace
