// The access library's test machine: a machine of its own with an edition,
// the registry keys an installer writes for an adapter, test drivers in the
// device namespace, and the simulated CPU the tools run on.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "adapter/lib/access_state.h"
#include "adapter/tests/access_test_driver.h"
#include "platform/sched/scheduler.h"
#include "platform/tests/temp_machine.h"
#include "platform/win32/machine_env.h"

namespace accesstest {

inline constexpr const char* kNetClassGuid = "{4D36E972-E325-11CE-BFC1-08002BE10318}";
inline constexpr const char* kPciId = "VEN_1A2B&DEV_3C4D";

// An adapter as an installer leaves it in the registry.
struct InstalledAdapter {
    std::string id;              // its Plug and Play identifier
    std::string instance = "0";  // the instance subkey
    std::string classIndex = "0000";
    std::string friendlyName;
    std::string deviceDesc;
    std::string driverDesc = "RQ630 Wireless LAN";
    bool vendorDescription = true;
    std::string netCfgInstanceId;
    bool hasDriverValue = true;
};

// The driver key path it gets on the machine's edition.
std::string installAdapter(const InstalledAdapter& adapter);
// NT 4: the service QLKIV52<n> with its parameters key.
std::string installNt4Service(int n, bool pci = false);
// The USB identifier of the RQ630.
std::string usbId();
InstalledAdapter adapterOf(const std::string& id, const std::string& netCfgInstanceId = "");

class AccessMachine : public ::testing::Test {
  protected:
    explicit AccessMachine(win32::Edition edition = win32::Edition::WinXP)
        : machine_(win32::testing::TempMachine::Options{edition, false}) {}

    void setEdition(win32::Edition edition);
    // A driver, installed and reachable the way the edition reaches it:
    // 2000/XP by an adapter with its NetCfgInstanceId, NT 4 by service 1,
    // 95/98/ME through the relay's own file (registered with it).
    TestDriver& installDriver(
        const std::string& instanceId = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");

    // Runs body as a tool: a task of its own on the simulated CPU with its
    // own copy of the library's state, until it ends.
    void runTool(const std::function<void()>& body);
    // Spawns body as a tool without running the CPU.
    void spawnTool(std::function<void()> body);

    win32::testing::TempMachine machine_;
    sched::Scheduler cpu_;
    ScopedDevices devices_;
    std::deque<TestDriver> drivers_;
};

}  // namespace accesstest
