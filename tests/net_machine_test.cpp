// IP Helper on an in-process XP machine with the real driver: the
// interfaces of two RQ630s and a wired adapter, their leases released and
// renewed as NDIS has their media.
#include <gtest/gtest.h>

#include <vector>

#include "base/bytes.h"
#include "machine/host/test_machine.h"
#include "platform/net/iphlpapi.h"
#include "platform/win32/errors.h"

namespace {

using machine::TestMachine;
using machine::TestMachineOptions;

// Without an access point the default air is replaced by an empty scenario, so the wireless
// adapters start but have nothing to join.
TestMachineOptions twoWirelessOneWired(bool withAccessPoint) {
    TestMachineOptions o;
    o.edition = win32::Edition::WinXP;
    o.adapters = 2;
    o.wired = 1;
    if (!withAccessPoint) o.scenario = sim::air::Scenario{};
    return o;
}

// The IP Helper calls take a raw block of bytes: the interface index as 32 bits at the front, the
// rest zero.
std::vector<net::BYTE> indexMap(uint32_t index) {
    std::vector<net::BYTE> map(net::kIndexMapSize, 0);
    bytes::Writer(map).u32(index);
    return map;
}

TEST(IpHelperOnAMachine, TwoWirelessAndOneWiredInterfaceReleaseAndRenew) {
    TestMachine m(twoWirelessOneWired(true));
    ASSERT_TRUE(m.start().ok);
    m.runFor(sched::seconds(3));
    const auto all = net::readInterfaces();
    ASSERT_EQ(all.size(), 3u);
    // The wireless interfaces come first and the wired one last. installed() counts from 1, so
    // all[0] belongs to installed(1).
    EXPECT_TRUE(all[0].wireless && all[1].wireless && !all[2].wireless);
    EXPECT_EQ(all[0].adapterName, m.installed(1).netCfgInstanceId);
    EXPECT_EQ(all[1].adapterName, m.installed(2).netCfgInstanceId);
    EXPECT_EQ(all[0].description, "norvex wireless USB RQ630");
    EXPECT_EQ(all[0].mac, m.installed(1).device.mac);
    // Names are read again at each call.
    m.setDriverText(1, "DriverDesc", "renamed");
    EXPECT_EQ(net::readInterfaces()[0].description, "renamed");

    m.run([&] {
        for (uint32_t index : {2u, 4u}) {
            const auto map = indexMap(index);
            // The lease is checked between the two calls: if the release had left it held, the
            // check after the renewal would prove nothing.
            EXPECT_EQ(net::IpReleaseAddress(map.data()), 0u) << index;
            EXPECT_FALSE(net::interfaceByIndex(index)->lease.held());
            EXPECT_EQ(net::IpRenewAddress(map.data()), 0u) << index;
            EXPECT_TRUE(net::interfaceByIndex(index)->lease.held());
        }
    });
}

TEST(IpHelperOnAMachine, RenewWithoutAnAccessPointTimesOutAndAStoppedAdapterAsksForARetry) {
    TestMachine m(twoWirelessOneWired(false));
    const auto map = indexMap(2);
    m.run([&] {
        // The machine has not been started yet, so the call fails at once with file not found
        // instead of waiting for a link.
        EXPECT_EQ(net::IpRenewAddress(map.data()), net::DWORD(win32::ERROR_FILE_NOT_FOUND));
    });
    ASSERT_TRUE(m.start().ok);
    m.runFor(sched::seconds(3));
    m.run([&] {
        // A release needs no link and succeeds even with an empty air; only the renewal has to
        // reach somebody.
        EXPECT_EQ(net::IpReleaseAddress(map.data()), 0u);
        const sched::Nanos start = m.scheduler().now();
        EXPECT_EQ(net::IpRenewAddress(map.data()), net::DWORD(win32::ERROR_SEM_TIMEOUT));
        // The clock is simulated, so the wait can be compared exactly: the renewal gives up after
        // 2 s, and the lease stays released.
        EXPECT_EQ(m.scheduler().now() - start, sched::seconds(2));
        EXPECT_FALSE(net::interfaceByIndex(2)->lease.held());
    });
}

}  // namespace
