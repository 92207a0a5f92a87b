// The tool's session on every edition, against the test driver plugged in
// the way that edition reaches its driver.
#include "tests/access_tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapter/lib/driver_connection.h"
#include "adapter/tests/access_fixture.h"

namespace accesstest {
namespace {

// Used twice: the adapter is installed under this id, and on 2000 and XP it is also the device
// name the library is expected to open.
constexpr const char* kInstanceId = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

class AccessTool : public AccessMachine {};

TEST_F(AccessTool, RunsItsSessionOnEveryEdition) {
    // The opened names are compared as whole lists, so an extra, missing or reordered open fails
    // the case. On 95, for example, QUKIV41.VXD has to come before QUKIV51.VXD.
    const struct {
        win32::Edition edition;
        uint32_t interfaceNumber;
        std::vector<std::string> opened;  // the names CreateFile reached, in order
    } cases[] = {
        {win32::Edition::Win95, kInterfaceWin95, {"QUKIV41.VXD", "QUKIV51.VXD"}},
        {win32::Edition::Win98, kInterfaceRelayAndNdis, {"QUKIV48.VXD", "QUKIV51.VXD"}},
        {win32::Edition::WinME, kInterfaceRelayAndNdis, {"QUKIV48.VXD", "QUKIV51.VXD"}},
        {win32::Edition::NT4, kInterfaceNt4, {"QLKIV521"}},
        {win32::Edition::Win2000, kInterfaceRelayAndNdis, {kInstanceId}},
        {win32::Edition::WinXP, kInterfaceRelayAndNdis, {kInstanceId}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(win32::editionName(c.edition)));
        setEdition(c.edition);
        // The edition must be set first, because the way the driver is plugged in depends on it.
        TestDriver& driver = installDriver(kInstanceId);
        // The fixture is shared by all cases, so names left from the previous edition would
        // otherwise count against this one.
        devices_->opened.clear();
        AccessToolRun run;
        runTool([&] { run = runAccessTool("KIV", 11); });
        EXPECT_EQ(run.connect, UIL_SUCCESS);
        EXPECT_EQ(run.put, UIL_SUCCESS);
        EXPECT_EQ(run.get, UIL_SUCCESS);
        // The tool's read buffer starts with 0 in this place, so 11 can only have come back
        // through the get.
        EXPECT_EQ(run.channelRead, 11);
        EXPECT_EQ(run.action, UIL_SUCCESS);
        EXPECT_EQ(run.interfaceNumber, c.interfaceNumber);
        EXPECT_EQ(run.disconnect, UIL_SUCCESS);
        EXPECT_FALSE(driver.connected());
        EXPECT_EQ(devices_->opened, c.opened);
        EXPECT_TRUE(devices_->dosNames().empty());  // NT 4's name goes with the connection
        EXPECT_EQ(driver.count(UIL_FUNC_ACTION), 1);
    }
}

}  // namespace
}  // namespace accesstest
