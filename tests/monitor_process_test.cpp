// SMKIV as a program of the machine: after tarnet-machine start it shows
// the connected tip in its traced tray, and a second start with "/q" ends
// it; the demo runs the monitor through the scenario's timeline.
#include <gtest/gtest.h>

#include <string>

#include "tests/cross_machine.h"
#include "tests/run_program.h"

namespace {

using crosstest::CrossMachine;
using crosstest::ProgramRun;
using crosstest::RunningProgram;

const std::string kBin = TARNET_TEST_BIN_DIR;
const std::string kSmkiv = kBin + "/SMKIV";

TEST(MonitorProcess, ShowsTheConnectedTipAndASecondStartWithQuitEndsIt) {
    CrossMachine m(win32::Edition::WinXP, kBin);
    ASSERT_EQ(m.tool({"start"}).exit, 0);
    std::vector<std::string> env = m.env;
    env.push_back("TARNET_UI_TRACE=-");
    RunningProgram monitor(kSmkiv, {}, env);
    EXPECT_TRUE(monitor.waitFor(
        "icon=smkivnls.dll:3009 tip=norvex wireless networking - Funkverbindung: Hervorragend\n"))
        << monitor.output();
    const ProgramRun quit = crosstest::runProgram(kSmkiv, {"/q"}, env);
    EXPECT_EQ(quit.exit, 0) << quit.output;
    const ProgramRun ended = monitor.finish();
    EXPECT_EQ(ended.exit, 0) << ended.output;
    EXPECT_NE(ended.output.find("tray delete owner="), std::string::npos) << ended.output;
    EXPECT_EQ(m.tool({"stop"}).exit, 0);
}

}  // namespace
