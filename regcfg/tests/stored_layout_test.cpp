// What the utility leaves in the registry after one fixed round of commands,
// on every system, against the export kept from before: keys into a profile
// and the active one, a whole key record, and the radio switched off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tests/temp_machine.h"
#include "regcfg/tests/console_machine.h"
#include "testing/case_names.h"
#include "testing/golden_export.h"

namespace regcfgtest {
namespace {

using namespace regcfg;
using win32::Edition;

class StoredLayout : public ::testing::TestWithParam<Edition> {};

TEST_P(StoredLayout, IsTheOneKeptFromBefore) {
    sched::Scheduler cpu;
    win32::testing::TempMachine temp;
    ConsoleMachine machine{temp.root() / "installed", MachineSetup{GetParam()}};
    const std::vector<std::vector<std::string>> commands{
        {"w", "a1B2c3D4e5", "2"},    {"W", "abcde", "1"}, {"E", textOf(officeRecord()), "1"},
        {"e", textOf(homeRecord())}, {"R", "0"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        EXPECT_EQ(runConsole(cpu, QCKIV52, args).code, kExitSuccess);
    }
    EXPECT_EQ(
        goldentest::goldenMismatch(goldentest::exportedKeys({kStoreKeyPath, machine.driverKey()}),
                                   GOLDEN_DIR, "regcfg", GetParam()),
        "");
}

INSTANTIATE_TEST_SUITE_P(Editions, StoredLayout, goldentest::everyEdition(),
                         tarnet::testing::editionCase);

}  // namespace
}  // namespace regcfgtest
