// The driver module as the machine loads it: a shared object in the program
// folder that exports DriverEntry and nothing else of the driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "driver/tests/core_machine.h"
#include "platform/win32/shared_objects.h"

using namespace kern;
using coretest::DriverMachine;

namespace {

// Opens the built driver as a shared object, looks up its entry and takes one card from load to
// halt through it. The folder comes from TARNET_BIN_DIR, or from CORE_TEST_BIN_DIR when that is
// unset or empty, and the build decides the file name.
std::filesystem::path modulePath() {
    const char* dir = std::getenv("TARNET_BIN_DIR");
    return std::filesystem::path(dir && *dir ? dir : CORE_TEST_BIN_DIR) /
           (kBuildNdis51 ? "QLKIV51B.SYS" : "QLKIV51.SYS");
}

TEST(DriverModule, LoadsThroughItsEntryAndBringsTheCardUp) {
    std::string error;
    void* module = win32::openSharedObject(modulePath(), false, error);
    ASSERT_NE(module, nullptr) << error;
    auto entry = reinterpret_cast<PDRIVER_INITIALIZE>(win32::ownSymbol(module, "DriverEntry"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(win32::ownSymbol(module, "QLEnableCard"), nullptr) << "only the entry is exported";
    {
        // The inner block destroys the machine before the module is closed. The driver's code
        // lives in the module, so the machine must not outlive it.
        DriverMachine m;
        ASSERT_EQ(m.load(entry), STATUS_SUCCESS);
        EXPECT_EQ(m.ndis.driver()->minor, kBuildNdis51 ? 1 : 0);
        m.addCard();
        NdisAdapter* a = m.start(0);
        ASSERT_TRUE(a->started()) << std::hex << a->initializeStatus();
        m.runFor(sched::seconds(2));
        EXPECT_TRUE(m.card(0).mac().portEnabled(0));
        EXPECT_EQ(m.card(0).mac().portStatus(), 4) << "joined";
        EXPECT_EQ(m.card(0).stats().downloads, 1u);
        m.halt(a);
        // Checked after the halt and while the module is still open: no pool block may remain from
        // any part of the driver.
        EXPECT_EQ(m.poolBlocks(), 0u);
        EXPECT_EQ(m.ndis.driver()->terminateCount, 1);
    }
    win32::closeSharedObject(module);
}

}  // namespace
