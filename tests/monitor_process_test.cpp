// SMKIV as a program of the machine: after tarnet-machine start it shows
// the connected tip in its traced tray, and a second start with "/q" ends
// it; the demo runs the monitor through the scenario's timeline.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// Files beside the monitor that are no regular files of the machine: a pipe,
// a link to a device that never ends and a link to a file outside. Each
// counts as missing: the monitor starts, shows itself, ends on "/q" and
// leaves them all as they were, the outside file untouched.
TEST(MonitorProcess, FilesBesideItThatAreNoRegularFilesCountAsMissing) {
    namespace fs = std::filesystem;
    const char* const names[] = {"aplist.txt", "apinfo.txt", "scanlist.txt"};
    enum Kind { Pipe, Device, Outside };
    CrossMachine m(win32::Edition::WinXP, kBin);
    ASSERT_EQ(m.tool({"start"}).exit, 0);
    const fs::path folder = m.root / "machine/c/Program Files/Tarnet";
    fs::create_directories(folder);
    const fs::path outside = m.root / "outside.txt";
    std::vector<std::string> env = m.env;
    env.push_back("TARNET_UI_TRACE=-");
    // Each file takes each kind once over the three runs.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        for (int i = 0; i < 3; ++i) {
            const fs::path file = folder / names[i];
            fs::remove(file);
            switch ((run + i) % 3) {
                case Pipe:
                    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
                    break;
                case Device:
                    fs::create_symlink("/dev/zero", file);
                    break;
                case Outside:
                    std::ofstream(outside) << "someone else's";
                    fs::create_symlink(outside, file);
                    break;
            }
        }
        // A monitor that hangs is killed when the run ends.
        RunningProgram monitor(kSmkiv, {}, env);
        ASSERT_TRUE(monitor.waitFor("tip=norvex wireless networking - Funkverbindung", 10'000))
            << monitor.output();
        const ProgramRun quit = crosstest::runProgram(kSmkiv, {"/q"}, env);
        EXPECT_EQ(quit.exit, 0) << quit.output;
        ASSERT_TRUE(monitor.waitFor("tray delete owner=", 10'000)) << monitor.output();
        EXPECT_EQ(monitor.finish().exit, 0);
        for (int i = 0; i < 3; ++i) {
            const auto type = fs::symlink_status(folder / names[i]).type();
            EXPECT_EQ(type, (run + i) % 3 == Pipe ? fs::file_type::fifo : fs::file_type::symlink)
                << names[i];
        }
        std::ifstream in(outside);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone else's");
    }
    EXPECT_EQ(m.tool({"stop"}).exit, 0);
}

}  // namespace
