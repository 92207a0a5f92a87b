// The global level on each edition: how the driver is reached, what a tool
// is told when it cannot be, and two tools taking turns at one driver.
#include <gtest/gtest.h>

#include <vector>

#include "adapter/lib/driver_connection.h"
#include "adapter/lib/os_type.h"
#include "adapter/shared/identifiers.h"
#include "adapter/tests/access_fixture.h"
#include "platform/win32/errors.h"
#include "platform/win32/time.h"

using namespace win32;

namespace accesstest {
namespace {

class Editions : public AccessMachine {
  protected:
    // Each call is a new tool with its own library state, and it ends without calling
    // uil_disconnect(). The result starts at a value no case expects, so a task that never got as
    // far as its connect is noticed.
    uint32_t connectResult() {
        uint32_t result = 0xFFFF;
        runTool([&] {
            result = uil_connect("KIV");
            // A global connection must exist exactly when the connect succeeded: a refused connect
            // may not leave one behind.
            EXPECT_EQ(uil_global_connection() != nullptr, result == UIL_SUCCESS);
        });
        return result;
    }
};

TEST_F(Editions, ResultsWhenTheDriverCannotBeHad) {
    enum Scenario { NoAdapter, HostStopped, RelayUnregistered, UnacceptedVariant };
    // Without a reachable driver 2000 and XP answer UIL_ERR_NO_NIC and the other editions
    // UIL_ERR_NO_DRV, while a driver that answers with a refused variant gives UIL_ERR_INCOMP_DRV
    // on all of them. NoAdapter has no branch below, as it needs nothing set up.
    const struct {
        Edition edition;
        Scenario scenario;
        uint32_t result;
    } cases[] = {
        {Edition::Win95, NoAdapter, UIL_ERR_NO_DRV},
        {Edition::Win95, UnacceptedVariant, UIL_ERR_INCOMP_DRV},
        {Edition::Win98, NoAdapter, UIL_ERR_NO_DRV},
        {Edition::Win98, HostStopped, UIL_ERR_NO_DRV},
        {Edition::Win98, RelayUnregistered, UIL_ERR_NO_DRV},
        {Edition::Win98, UnacceptedVariant, UIL_ERR_INCOMP_DRV},
        {Edition::WinME, RelayUnregistered, UIL_ERR_NO_DRV},
        {Edition::WinME, UnacceptedVariant, UIL_ERR_INCOMP_DRV},
        {Edition::NT4, NoAdapter, UIL_ERR_NO_DRV},
        {Edition::NT4, HostStopped, UIL_ERR_NO_DRV},
        {Edition::NT4, UnacceptedVariant, UIL_ERR_INCOMP_DRV},
        {Edition::Win2000, NoAdapter, UIL_ERR_NO_NIC},
        {Edition::Win2000, HostStopped, UIL_ERR_NO_NIC},
        {Edition::Win2000, UnacceptedVariant, UIL_ERR_INCOMP_DRV},
        {Edition::WinXP, NoAdapter, UIL_ERR_NO_NIC},
        {Edition::WinXP, HostStopped, UIL_ERR_NO_NIC},
        {Edition::WinXP, UnacceptedVariant, UIL_ERR_INCOMP_DRV},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(editionName(c.edition)) + " scenario " +
                     std::to_string(c.scenario));
        // Machine, device namespace and driver last for one pass of the loop, so keys and devices
        // written for one case cannot be found by the next.
        win32::testing::TempMachine machine({c.edition, false});
        ScopedDevices devices;
        TestDriver driver;
        // The keys for both ways of finding a driver are written whatever the edition, so what
        // fails is the device namespace and not the search in the registry.
        if (c.scenario == HostStopped) {
            installAdapter(adapterOf(usbId(), "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"));
            installNt4Service(1);
            setDeviceNamespace(nullptr);
        } else if (c.scenario == RelayUnregistered) {
            // The relay's file can be found but has no driver behind it.
            devices->addRelay("QUKIV51.VXD", nullptr);
        } else if (c.scenario == UnacceptedVariant) {
            driver.faults.variant = 50;
            const std::string id = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
            installAdapter(adapterOf(usbId(), id));
            // The same driver is put behind all three kinds of device, so whichever one the
            // edition uses, it is the variant that gets refused and not a missing device.
            devices->addNdisDevice(id, &driver);
            devices->addKernelDevice("\\Device\\QLKIV521", &driver);
            devices->addRelay("QUKIV51.VXD", &driver);
        }
        EXPECT_EQ(connectResult(), c.result);
        EXPECT_FALSE(driver.connected());
    }
}

TEST_F(Editions, ASecondToolWaitsForTheFirstAndFreesNothingOfIt) {
    TestDriver& driver = installDriver();
    uint32_t second = 0xFFFF;
    uint32_t firstGetWhileRefused = 0xFFFF;
    sched::Nanos secondDone = 0;
    spawnTool([&] {
        ASSERT_EQ(uil_connect("KIV"), UIL_SUCCESS);
        // The second tool starts at 100 ms and waits nine times 100 ms between its ten attempts,
        // so it gives up at 1000 ms, well before this sleep ends at 1500 ms.
        win32::Sleep(1500);  // the second tool gives up meanwhile
        std::vector<uint16_t> read{2, 0xFC03, 0};
        firstGetWhileRefused = uil_get_info(read);
        EXPECT_TRUE(driver.connected());
        uil_disconnect();
    });
    spawnTool([&] {
        win32::Sleep(100);
        second = uil_connect("KIV");
        // Called after a refused connect: it succeeds, but must leave the first tool's session
        // alone, which the read at 1500 ms and the count of disconnects confirm.
        EXPECT_EQ(uil_disconnect(), UIL_SUCCESS);
        secondDone = cpu_.now();
    });
    cpu_.run();
    EXPECT_EQ(second, UIL_ERR_IN_USE);
    EXPECT_EQ(secondDone, sched::ms(1000));
    EXPECT_EQ(firstGetWhileRefused, UIL_SUCCESS);
    EXPECT_EQ(driver.count(UIL_FUNC_DISCONNECT), 2);  // the first tool's open and its own

    // Once the first has let go, the second gets in, within its retries.
    spawnTool([&] {
        ASSERT_EQ(uil_connect("KIV"), UIL_SUCCESS);
        win32::Sleep(300);
        uil_disconnect();
    });
    spawnTool([&] {
        win32::Sleep(100);
        EXPECT_EQ(uil_connect("KIV"), UIL_SUCCESS);
        EXPECT_TRUE(driver.connected());
        uil_disconnect();
    });
    cpu_.run();
    EXPECT_FALSE(driver.connected());
}

TEST_F(Editions, WalkSkipsAnAdapterWithoutDriverAndStopsAtARefusedOne) {
    const std::string gone = "{11111111-2222-3333-4444-555555555555}";
    const std::string here = "{66666666-7777-8888-9999-AAAAAAAAAAAA}";
    InstalledAdapter first = adapterOf(usbId(), gone);
    InstalledAdapter second = adapterOf(usbId(), here);
    // Both adapters have the same identifier, so without another instance and class index the
    // second would overwrite the keys of the first.
    second.instance = "1";
    second.classIndex = "0001";
    installAdapter(first);
    installAdapter(second);
    // Only the second adapter has a device at this point; the first is in the registry with
    // nothing to open, and the walk must pass over it.
    TestDriver driver;
    devices_->addNdisDevice(here, &driver);
    EXPECT_EQ(connectResult(), UIL_SUCCESS);

    TestDriver refusing;
    refusing.faults.variant = 50;
    // Now the first adapter has a device that answers but is refused. The walk ends with that
    // refusal although the second adapter's driver would still be accepted.
    devices_->addNdisDevice(gone, &refusing);
    EXPECT_EQ(connectResult(), UIL_ERR_INCOMP_DRV);
    EXPECT_EQ(driver.count(UIL_FUNC_CONNECT), 2);  // the first walk's alone
}

TEST_F(Editions, OnlyAnInstanceIdNamesTheNdisDevice) {
    // In turn: a relative path, an identifier one digit short in its last group, one without
    // braces, and none at all.
    for (const char* id : {"..\\QUKIV51.VXD", "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F}",
                           "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", ""}) {
        ScopedDevices devices;
        win32::testing::TempMachine machine({Edition::WinXP, false});
        TestDriver driver;
        installAdapter(adapterOf(usbId(), id));
        // The device is registered under the very name in the registry, and a relay is there too,
        // so an open of either would have worked. That nothing was opened shows the name was
        // turned down beforehand.
        devices->addNdisDevice(id, &driver);
        devices->addRelay("QUKIV51.VXD", &driver);
        EXPECT_EQ(connectResult(), UIL_ERR_NO_NIC) << id;
        EXPECT_TRUE(devices->opened.empty());
    }
}

TEST_F(Editions, Nt4DefinesTheDosNameOnlyWhenMissingAndRemovesOnlyItsOwn) {
    setEdition(Edition::NT4);
    TestDriver driver;
    // Services 1 and 2 have no device: their names come and go.
    devices_->addKernelDevice("\\Device\\QLKIV523", &driver);
    runTool([&] {
        ASSERT_EQ(uil_connect("KIV"), UIL_SUCCESS);
        // While connected only the name of the service that was found is left; the names tried for
        // services 1 and 2 are already gone.
        EXPECT_EQ(devices_->dosNames(),
                  (std::map<std::string, std::string>{{"QLKIV523", "\\Device\\QLKIV523"}}));
        uil_disconnect();
    });
    EXPECT_TRUE(devices_->dosNames().empty());

    // The name now exists before the library looks for it, so it must be used as it is and still
    // be there afterwards.
    DefineDosDevice(DDD_RAW_TARGET_PATH, "QLKIV523", "\\Device\\QLKIV523");
    EXPECT_EQ(connectResult(), UIL_SUCCESS);
    runTool([] { uil_disconnect(); });
    EXPECT_EQ(devices_->dosNames().size(), 1u);  // not ours to remove

    // A lookup that fails for another reason than a missing name does not count as missing: the
    // connect gives up, though the driver is still there.
    devices_->queryDosError = ERROR_ACCESS_DENIED;
    EXPECT_EQ(connectResult(), UIL_ERR_NO_DRV);
}

TEST_F(Editions, AProductCodeThatCouldChangeADevicePathIsRefused) {
    for (Edition e : {Edition::Win98, Edition::NT4, Edition::WinXP}) {
        setEdition(e);
        // A driver is ready on each of the three kinds of edition, so the failure can only come
        // from the code.
        installDriver();
        // Two of these have three characters, as the accepted KIV has, so a check of the length
        // alone would let them through.
        for (const char* code : {"", "KIVX", "..\\", "K V"}) {
            runTool([&] { EXPECT_EQ(uil_connect(code), UIL_FAILURE) << code; });
        }
    }
    EXPECT_TRUE(devices_->opened.empty());
}

TEST_F(Editions, RelayIsOpenedUnderItsInterfaceNameWhenItHasOne) {
    setEdition(Edition::WinME);
    TestDriver driver;
    // No adapter is written to the registry here: on this edition the relay's name is enough to
    // reach the driver. One entry in the list of opens means no second name was tried.
    devices_->addRelay("QUKIV48.VXD", &driver);
    EXPECT_EQ(connectResult(), UIL_SUCCESS);
    EXPECT_EQ(devices_->opened, (std::vector<std::string>{"QUKIV48.VXD"}));
    runTool([] { uil_disconnect(); });
}

TEST_F(Editions, TheRelayStaysOpenBetweenSessions) {
    setEdition(Edition::WinME);
    TestDriver& driver = installDriver();
    runTool([&] {
        // The code is accepted in lower case as well. The call leaves the driver disconnected but
        // keeps the global connection, which the loop then connects and gives back twice.
        ASSERT_EQ(uil_connect_test("kiv"), UIL_SUCCESS);
        EXPECT_FALSE(driver.connected());
        for (int poll = 0; poll < 2; ++poll) {
            EXPECT_EQ(uil_global_connect(), UIL_SUCCESS);
            std::vector<uint16_t> read{2, 0xFC03, 0};
            EXPECT_EQ(uil_get_info(read), UIL_SUCCESS);
            EXPECT_EQ(uil_global_disconnect(), UIL_SUCCESS);
            EXPECT_EQ(uil_global_disconnect(), UIL_FAILURE);  // nothing left to give back
        }
        uil_global_close();
        EXPECT_EQ(uil_global_connection(), nullptr);
        // Once closed there is no connection left to take up again; a tool has to start over with
        // a full connect.
        EXPECT_EQ(uil_global_connect(), UIL_FAILURE);
    });
    EXPECT_EQ(devices_->opened.size(), 2u);  // one open: the interface name, then the relay's own
    // Two of the four belong to the two rounds of the loop, the other two to uil_connect_test().
    EXPECT_EQ(driver.count(UIL_FUNC_CONNECT), 4);
}

}  // namespace
}  // namespace accesstest
