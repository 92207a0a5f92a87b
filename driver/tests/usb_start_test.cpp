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
    std::vector<bool> out(8192, false);
    for (const auto& c : m.port.controls())
        if ((c.setup.bmRequestType & 0x60) == 0x40 && c.setup.bRequest == kVendorWriteMemory &&
            c.setup.wValue < 8192)
            for (size_t i = 0; i < c.dataOut.size() && c.setup.wValue + i < 8192; ++i) out[c.setup.wValue + i] = true;
    return out;
}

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
    EXPECT_TRUE(written[0] && written[255] && written[768] && written[6975]);
    EXPECT_EQ(written[256] || written[767], !c.partial);
    EXPECT_EQ(m.controlsWith(kVendorBridgeStarted), 1u);
    // The board records reach the control layer.
    EXPECT_GT(USBBoardInfo(d).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Usb, DeviceStarts,
    ::testing::Values(StartCase{"PartialLoad", 0xE2A7, 0x0082, true, true, 0, 0, true, false, false},
                      StartCase{"FullLoadWithoutResidentRegion", 0xE2A7, 0x0082, true, false, 0, 0, false, false,
                                false},
                      StartCase{"BridgeIdentityUsesAlternateOne", 0x0547, 0x0080, true, true, 0, 1, true, false,
                                false},
                      StartCase{"PowerSaveFromStartUsesTheInterruptPipe", 0xE2A7, 0x0082, true, true,
                                kUsbOptionPowerSave, 0, true, true, true},
                      StartCase{"WithoutInterruptEndpoint", 0xE2A7, 0x0082, false, true, kUsbOptionPowerSaveFC09, 0,
                                true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
