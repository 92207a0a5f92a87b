// What the host's in-process tests share: a TestMachine that enters the
// test driver, and the device a tool opens to reach adapter 1 on its edition.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "machine/host/test_machine.h"
#include "machine/tests/host_test_driver.h"
#include "platform/win32/devices.h"

namespace hosttest {

#ifdef TARNET_TEST_BIN_DIR
// The test modules lie in the bin folder: found also when run by hand.
inline const bool kBinDirKnown = (::setenv("TARNET_BIN_DIR", TARNET_TEST_BIN_DIR, 0), true);
#endif

inline machine::TestMachineOptions withTestDriver(win32::Edition edition, int adapters = 1) {
    machine::TestMachineOptions o;
    o.edition = edition;
    o.adapters = adapters;
    o.driver = machine::DriverChoice{kDriverModule, nullptr, "QLKIV51"};
    return o;
}

// On NT 4 the DOS name is defined first, as the tools do.
inline std::string toolDevice(machine::TestMachine& m) {
    switch (m.edition()) {
        case win32::Edition::Win95:
        case win32::Edition::Win98:
        case win32::Edition::WinME:
            return kRelayFile;
        case win32::Edition::NT4:
            EXPECT_TRUE(win32::DefineDosDevice(win32::DDD_RAW_TARGET_PATH, "QLKIV521",
                                               "\\Device\\QLKIV521"));
            return "QLKIV521";
        case win32::Edition::Win2000:
        case win32::Edition::WinXP:
            return m.installed(1).netCfgInstanceId;
    }
    return {};
}

}  // namespace hosttest
