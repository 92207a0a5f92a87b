/*
 * Checks the simulated adapter's USB side from the host: descriptors, the boot loader's rules, the
 * bridge start, alternate settings and pipe faults. A test builds a fresh fixture and sends
 * control requests through the host, or submits transfers of its own straight to the device. It
 * then compares the handshake with the device's list of violations, whose counts add up over the
 * life of the device.
 */
#include <gtest/gtest.h>

#include "base/bytes.h"
#include "sim/tests/test_host.h"

namespace {

using namespace sim::test;
using kern::usb::Handshake;

// The order of the members matters. The host looks up the current scheduler and keeps a reference
// to the device, so both must exist before it; and it is destroyed first, while the device can
// still take the cancels.
struct Fixture {
    sched::Scheduler sch;
    Rq630 dev;
    TestHost host{dev};
    explicit Fixture(AdapterOptions o = {}) : dev(std::move(o)) {}
};

TEST(Usb, DescriptorsCarryTheIdentityAndThePipes) {
    Fixture f;
    auto d = f.host.getDescriptor(kern::usb::kDescriptorDevice, 0, 18);
    ASSERT_EQ(d.data.size(), 18u);
    uint16_t vid = 0, pid = 0;
    bytes::load16(d.data, 8, vid);
    bytes::load16(d.data, 10, pid);
    EXPECT_EQ(vid, kVendorId);
    EXPECT_EQ(pid, kProductId);
    // Nine bytes first, then the whole configuration by its total length.
    auto head = f.host.getDescriptor(kern::usb::kDescriptorConfiguration, 0, 9);
    uint16_t total = 0;
    bytes::load16(head.data, 2, total);
    // Asks for 16 bytes more than there are: the device must cut its answer at the real end and
    // not fill up the request.
    auto cfg = f.host.getDescriptor(kern::usb::kDescriptorConfiguration, 0,
                                    static_cast<uint16_t>(total + 16));
    ASSERT_EQ(cfg.data.size(), total);
    std::vector<uint8_t> endpoints;
    // Descriptors follow one another, each starting with its own length and its type. The length
    // leads to the next one, and an endpoint's address is its third byte.
    for (size_t at = 0; at + 1 < cfg.data.size(); at += cfg.data[at])
        if (cfg.data[at + 1] == kern::usb::kDescriptorEndpoint)
            endpoints.push_back(cfg.data[at + 2]);
    EXPECT_EQ(endpoints, (std::vector<uint8_t>{kEpInterruptIn, kEpBulkIn, kEpBulkOut}));
    auto serial = f.host.getDescriptor(kern::usb::kDescriptorString, 3, 68);
    // Two bytes of length and type, then twelve UTF-16 characters: 26 bytes, although 68 were
    // asked for.
    EXPECT_EQ(serial.data.size(), 2u + 2 * 12);
}

TEST(Usb, BoardDescriptorHoldsItsByteCountAndRecords) {
    Fixture f;
    auto b = f.host.getDescriptor(kDescriptorBoard, 0, 254);
    ASSERT_GE(b.data.size(), 2u);
    uint16_t count = 0;
    bytes::load16(b.data, 0, count);
    // The count includes its own two bytes.
    EXPECT_EQ(count, b.data.size());
    std::vector<uint16_t> types;
    bytes::Reader r(b.data);
    r.u16();
    while (r.remaining() >= 4) {
        const uint16_t len = r.u16();
        types.push_back(r.u16());
        // A record's length word counts the type word too, which is already read. A length of 3
        // leaves two data words, so 4 bytes are skipped; a length running past the end would show
        // in ok() below.
        r.skip(2u * (len - 1));
    }
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(types, (std::vector<uint16_t>{0x0880, 0x0881, 0x0882, 0x0883, 0x0884}));
}

TEST(Usb, ResidentRegionDecidesBetweenPartialAndFullLoad) {
    struct Case {
        bool resident;
        uint16_t size;
        bool partialLoad;
        Handshake start;
    } cases[] = {
        {true, 512, true, Handshake::Ack},     // the boot loader kept 256..767
        {true, 512, false, Handshake::Ack},    // a full load is always right
        {false, 512, false, Handshake::Ack},   // no descriptor: full
        {false, 512, true, Handshake::Stall},  // a partial load without the region leaves a hole
    };
    // The load is forced to be partial or full, so the host's own choice plays no part. A fresh
    // device for each case keeps the violation counts at 0 or 1.
    for (const auto& c : cases) {
        AdapterOptions o;
        o.residentRegion = c.resident;
        o.residentSize = c.size;
        Fixture f(o);
        EXPECT_EQ(f.host.loadBridge(c.partialLoad), c.start);
        EXPECT_EQ(f.dev.bridgeRunning(), c.start == Handshake::Ack);
        EXPECT_EQ(f.dev.violations().count(Violation::BridgeImageMismatch),
                  c.start == Handshake::Ack ? 0u : 1u);
    }
    AdapterOptions big;
    // Just the reported size is checked here; nothing is loaded.
    big.residentSize = 600;
    Fixture f(big);
    auto d = f.host.getDescriptor(kDescriptorResident, 0, 20);
    uint16_t size = 0;
    bytes::load16(d.data, 6, size);
    EXPECT_EQ(size, 600);  // the host must load fully then
}

TEST(Usb, BootLoaderRefusesWritesAndStartsOutOfTurn) {
    Fixture f;
    const uint8_t byte[1] = {0x12};
    // The processor has not been held yet, so even a single byte at address 0 is refused.
    EXPECT_EQ(f.host.vendor(kVendorWriteLow, 0, byte).handshake, Handshake::Stall);
    EXPECT_EQ(f.dev.violations().count(Violation::MemoryWriteWhileRunning), 1u);
    const uint8_t hold[1] = {1};
    f.host.vendor(kVendorWriteLow, kCpuResetRegister, hold);
    // The start address alone is not enough to judge a write: this one covers 8190 to 8193.
    // Together with the write to high memory below it makes the two range violations.
    EXPECT_EQ(f.host.vendor(kVendorWriteLow, 8190, std::vector<uint8_t>(4)).handshake,
              Handshake::Stall);
    EXPECT_EQ(f.host.vendor(kVendorWriteHigh, 100, byte).handshake, Handshake::Stall);
    EXPECT_EQ(f.dev.violations().count(Violation::MemoryWriteOutOfRange), 2u);
    // The hold from above is still in force, as no step has released it.
    EXPECT_EQ(f.host.vendor(kVendorStartBridge, 0).handshake, Handshake::Stall);
    EXPECT_EQ(f.dev.violations().count(Violation::BridgeStartWhileHeld), 1u);
    // One byte more than the pieces loadBridge sends. This refusal and the unknown request after
    // it leave one unsupported-control entry between them.
    EXPECT_EQ(f.host.vendor(kVendorWriteLow, 0, std::vector<uint8_t>(65)).handshake,
              Handshake::Stall);
    EXPECT_EQ(f.host.vendor(0xA7, 0).handshake, Handshake::Stall);
    EXPECT_EQ(f.dev.violations().count(Violation::ControlUnsupported), 1u);
}

TEST(Usb, BridgeStartKeepsTheDeviceAndFaultsRefuseIt) {
    Fixture f;
    f.host.control(0x00, kern::usb::kSetConfiguration, 1, 0);
    f.dev.faults().refuseBridge = true;
    EXPECT_EQ(f.host.loadBridge(), Handshake::Stall);
    EXPECT_FALSE(f.dev.bridgeRunning());
    f.dev.faults().refuseBridge = false;
    EXPECT_EQ(f.host.loadBridge(), Handshake::Ack);
    EXPECT_EQ(f.dev.configuration(), 1);  // no re-enumeration
    // The default retire time of loadBridge, sent after the start request.
    EXPECT_EQ(f.dev.retireTime(), 250);
    // Two loads were tried; the refused one is not counted.
    EXPECT_EQ(f.dev.stats().bridgeLoads, 1u);
}

TEST(Usb, BridgeIdentityKeepsItsPipesOnAlternateSettingOne) {
    AdapterOptions o;
    o.vendorId = kBridgeVendorId;
    o.productId = kBridgeProductId;
    Fixture f(o);
    f.host.control(0x00, kern::usb::kSetConfiguration, 1, 0);
    ASSERT_EQ(f.host.loadBridge(), Handshake::Ack);
    // A transfer of the test's own, without a callback, so the refusal can be read from it right
    // after the submit.
    HostTransfer t(kEpBulkIn, {}, 2048, nullptr);
    f.dev.submit(t);
    EXPECT_EQ(t.handshake, Handshake::Stall);
    EXPECT_EQ(f.dev.violations().count(Violation::EndpointNotConfigured), 1u);
    // Selects alternate setting 1 of interface 0. The same read is then accepted and stays
    // pending.
    f.host.control(0x01, kern::usb::kSetInterface, 1, 0);
    HostTransfer u(kEpBulkIn, {}, 2048, nullptr);
    f.dev.submit(u);
    EXPECT_FALSE(u.done);
    // Cancelled before it goes out of scope, since the device still holds this local transfer.
    f.dev.cancel(u);
    EXPECT_EQ(u.handshake, Handshake::Cancelled);
}

TEST(Usb, PipeFaultsHaltStallUnplugAndSilence) {
    Fixture f;
    ASSERT_TRUE(f.host.open());
    // The two faults differ in what the host sees: a halted pipe answers with a stall at once and
    // recovers through a clear-feature request to the endpoint, while a stalled one leaves the
    // transfer pending until it is cancelled.
    f.dev.faults().halt(kEpBulkOut);
    HostTransfer a(kEpBulkOut, std::vector<uint8_t>(10), 0, nullptr);
    f.dev.submit(a);
    EXPECT_EQ(a.handshake, Handshake::Stall);
    f.host.control(0x02, kern::usb::kClearFeature, kern::usb::kFeatureEndpointHalt, kEpBulkOut);
    f.dev.faults().stall(kEpBulkOut);
    HostTransfer b(kEpBulkOut, std::vector<uint8_t>(10), 0, nullptr);
    f.dev.submit(b);
    EXPECT_FALSE(b.done);
    f.dev.cancel(b);
    EXPECT_EQ(b.handshake, Handshake::Cancelled);
    f.dev.faults().stall(kEpBulkOut, false);

    bool told = false;
    f.dev.setUnplugHandler([&] { told = true; });
    // The device is still plugged in but silent, so even a control request gets no response. The
    // unplug handler is called at the unplug further down.
    f.dev.stopResponding();
    EXPECT_EQ(f.host.getDescriptor(kern::usb::kDescriptorDevice, 0, 18).handshake,
              Handshake::NoResponse);
    f.dev.unplug();
    EXPECT_TRUE(told);
    HostTransfer c(kEpBulkOut, std::vector<uint8_t>(10), 0, nullptr);
    f.dev.submit(c);
    EXPECT_EQ(c.handshake, Handshake::NoResponse);
}

}  // namespace
