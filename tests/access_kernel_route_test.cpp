// The access library through the kernel stand-in's own routes: NDIS's query
// on the adapter named by its NetCfgInstanceId (2000, XP) and on the kernel
// device a DOS name points to (NT 4), answered by a miniport that defers the
// request to a work item as the real driver does; the virtual-device
// environment's relay, with the query function registered through the
// driver's relay link (98, ME).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "adapter/lib/driver_connection.h"
#include "adapter/tests/access_fixture.h"
#include "driver/relay_link/relay_link.h"
#include "machine/host/device_control.h"
#include "machine/host/local_devices.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/ndis_host.h"
#include "platform/kernel/vxd_env.h"
#include "platform/win32/errors.h"
#include "tests/access_kernel_drivers.h"
#include "tests/access_tool.h"

using namespace win32;

namespace accesstest {
namespace {

// The folder the relay module is built into.
std::filesystem::path moduleFolder() {
    if (const char* dir = std::getenv("TARNET_BIN_DIR"); dir && *dir) return dir;
    return ACCESS_TEST_BIN_DIR;
}

constexpr const char* kInstanceId = "{5B8C2D1E-0F4A-4B3C-9D2E-1A0B9C8D7E6F}";

class KernelRoute : public AccessMachine {
  protected:
    explicit KernelRoute(Edition edition) : AccessMachine(edition) {
        gUilMiniportDriver = &driver_;
        setDeviceNamespace(std::make_shared<machine::LocalDevices>(control_));
    }
    ~KernelRoute() override { gUilMiniportDriver = nullptr; }

    kern::NdisAdapter* startAdapter(const std::string& instanceId) {
        kern::NdisAdapter* adapter = nullptr;
        cpu_.runTask([&] {
            ASSERT_EQ(ndis_.loadDriver(UilMiniportEntry, "QLKIV51"), kern::STATUS_SUCCESS);
            adapter =
                ndis_.startAdapter(*ndis_.driver(), {"rq630",
                                                     std::make_shared<kern::MapConfigSource>(),
                                                     nullptr,
                                                     {kern::NdisMedium802_3},
                                                     instanceId});
        });
        EXPECT_TRUE(adapter && adapter->started());
        return adapter;
    }
    AccessToolRun runToolSession() {
        AccessToolRun run;
        runTool([&] { run = runAccessTool("KIV", 3); });
        return run;
    }
    // The tool's whole session succeeds, under that interface number, and
    // leaves no device open.
    void expectWholeSession(uint32_t interfaceNumber) {
        const AccessToolRun run = runToolSession();
        EXPECT_EQ(run.connect, UIL_SUCCESS);
        EXPECT_EQ(run.put, UIL_SUCCESS);
        EXPECT_EQ(run.get, UIL_SUCCESS);
        EXPECT_EQ(run.channelRead, 3);
        EXPECT_EQ(run.action, UIL_SUCCESS);
        EXPECT_EQ(run.interfaceNumber, interfaceNumber);
        EXPECT_EQ(run.disconnect, UIL_SUCCESS);
        EXPECT_FALSE(driver_.connected());
        EXPECT_EQ(control_.openHandles(), 0u);
    }

    TestDriver driver_;
    kern::Kernel kernel_{cpu_,
                         {MachineEnv::current().settings().edition, 1, machine_.root() / "C"}};
    kern::Ndis ndis_{kernel_};
    kern::VxdEnvironment vxd_{moduleFolder()};
    machine::DeviceControl control_{kernel_, &ndis_, &vxd_};
};

template <Edition E>
class KernelRouteOn : public KernelRoute {
  protected:
    KernelRouteOn() : KernelRoute(E) {}
};
using KernelRouteXp = KernelRouteOn<Edition::WinXP>;
using KernelRouteMe = KernelRouteOn<Edition::WinME>;
using KernelRouteNt4 = KernelRouteOn<Edition::NT4>;

TEST_F(KernelRouteXp, ToolReachesTheMiniportThroughNdisByItsInstanceId) {
    installAdapter(adapterOf(usbId(), kInstanceId));
    startAdapter(kInstanceId);
    expectWholeSession(kInterfaceRelayAndNdis);
}

TEST_F(KernelRouteXp, AHaltedAdapterIsNoAdapterAndARefusalNoDriver) {
    installAdapter(adapterOf(usbId(), kInstanceId));
    kern::NdisAdapter* adapter = startAdapter(kInstanceId);
    // A request the miniport refuses fails the device-control call.
    driver_.faults.failCalls = true;
    runTool([&] {
        DriverConnection* c = nullptr;
        EXPECT_EQ(uil_open(std::string("System\\CurrentControlSet\\Control\\Class\\") +
                               kNetClassGuid + "\\0000",
                           "KIV", &c),
                  UIL_ERR_NO_DRV);
    });
    driver_.faults.failCalls = false;
    cpu_.runTask([&] { ndis_.haltAdapter(*adapter); });
    EXPECT_EQ(runToolSession().connect, UIL_ERR_NO_NIC);
    EXPECT_EQ(control_.openHandles(), 0u);
}

TEST_F(KernelRouteNt4, ToolReachesTheMiniportThroughADosDeviceName) {
    ndis_.allowVersion(5, 0);
    installNt4Service(1);
    control_.registerKernelDevice("\\Device\\QLKIV521", startAdapter(""));
    expectWholeSession(kInterfaceNt4);
    std::vector<std::string> targets;
    EXPECT_EQ(control_.queryDosDevice("QLKIV521", targets),
              ERROR_FILE_NOT_FOUND);  // removed with the connection
}

TEST_F(KernelRouteMe, ToolReachesTheDriverThroughTheRelay) {
    cpu_.runTask([&] { ASSERT_TRUE(relayLinkRegister(relayQuery, &driver_)); });
    expectWholeSession(kInterfaceRelayAndNdis);

    // Loaded, nothing registered with it: no driver.
    cpu_.runTask([&] { relayLinkDeregister(&driver_); });
    EXPECT_EQ(runToolSession().connect, UIL_ERR_NO_DRV);
    EXPECT_EQ(control_.openHandles(), 0u);
}

}  // namespace
}  // namespace accesstest
