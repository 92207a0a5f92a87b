// The machine's own commands as a user meets them, across processes: what
// they say matches what runs, a failure exits non-zero with its reason, and
// no program but create makes a machine.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/tests/temp_folder.h"
#include "platform/win32/process_log.h"
#include "tests/cross_machine.h"
#include "tests/run_program.h"

namespace {

namespace fs = std::filesystem;
using crosstest::CrossMachine;
using crosstest::ProgramRun;
using crosstest::RunningProgram;

// The folder the built programs are run from. It goes in front of each program name here, and into
// TARNET_BIN_DIR where a test makes up its own environment.
const std::string kBin = TARNET_TEST_BIN_DIR;

// An empty part is found in every text, so a check with one would hold whatever the program said.
bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The first number after `label` in text, or -1.
long numberAfter(const std::string& text, const std::string& label) {
    // strtol skips leading blanks and stops at the first character that is no digit. A label with
    // no number behind it gives 0 and a missing label gives -1, so a caller that asks for more
    // than 0 catches both.
    const size_t at = text.find(label);
    return at == std::string::npos ? -1
                                   : std::strtol(text.c_str() + at + label.size(), nullptr, 10);
}

// SMKIV started from a shell, offscreen, once its window is published.
struct ShellMonitor {
    // The process starts with the constructor, which does not wait for the window. The tests call
    // waitForWindow before they count on the monitor being there.
    RunningProgram program;
    explicit ShellMonitor(const CrossMachine& m)
        : program(kBin + "/SMKIV", {"/m"}, withOffscreen(m.env)) {}
    // The environment is taken by value, so the added variable stays out of the machine's own env.
    static std::vector<std::string> withOffscreen(std::vector<std::string> env) {
        env.push_back("TARNET_UI=offscreen");
        return env;
    }
};

// Asks the windows command up to 500 times with 20 ms between, so it gives up after 10 seconds of
// real time at the earliest. The caption is looked for in the whole output, not in one column, so
// it has to be distinctive.
bool waitForWindow(const CrossMachine& m, const std::string& caption) {
    for (int i = 0; i < 500; ++i) {
        if (holds(m.tool({"windows"}).output, caption)) return true;
        ::usleep(20000);
    }
    return false;
}

// Goes through two ways of ending a running monitor: create with --force replaces the machine
// under it, then stop ends a second monitor on the new machine. Each step needs the state the one
// before it left.
TEST(MachineCommands, CreateForceStopsWhatRunsAndStopEndsAProgramStartedFromAShell) {
    CrossMachine m(win32::Edition::WinXP, kBin);
    const ProgramRun started = m.tool({"start"});
    ASSERT_EQ(started.exit, 0) << started.output;
    // Read while the host still runs, because after the replacement this number is the only way to
    // ask whether the old process is gone.
    const long host = numberAfter(started.output, "the host runs as process ");
    ASSERT_GT(host, 0) << started.output;
    ShellMonitor monitor(m);
    // Without this wait create could run before SMKIV has its window, and the count of one ended
    // program below would not be certain.
    ASSERT_TRUE(waitForWindow(m, "Stelmon")) << m.tool({"windows"}).output;
    EXPECT_TRUE(
        holds(m.tool({"processes"}).output, "running\t\"C:\\Program Files\\Tarnet\\SMKIV\" /m"))
        << m.tool({"processes"}).output;

    const ProgramRun replaced = m.tool({"create", "--os", "xp", "--force"});
    EXPECT_EQ(replaced.exit, 0) << replaced.output;
    EXPECT_TRUE(holds(replaced.output, "ended 1 running program\n")) << replaced.output;
    // One search over both lines also checks their order: the old host has stopped before the new
    // machine is made.
    EXPECT_TRUE(holds(replaced.output, "the host has stopped\ncreated a Windows XP machine"))
        << replaced.output;
    EXPECT_NE(monitor.program.finish().exit, 0) << "SMKIV was ended";
    EXPECT_FALSE(win32::processRunning(host)) << "the old host is gone";
    // The replaced machine has been created but not started, so stop finds no host and fails with
    // 1.
    const ProgramRun stop = m.tool({"stop"});
    EXPECT_EQ(stop.exit, 1);
    EXPECT_TRUE(holds(stop.output, "no host runs for this machine")) << stop.output;

    // stop likewise ends a program started from a shell, and the log says so.
    ASSERT_EQ(m.tool({"start"}).exit, 0);
    ShellMonitor second(m);
    ASSERT_TRUE(waitForWindow(m, "Stelmon"));
    const ProgramRun stopped = m.tool({"stop"});
    EXPECT_EQ(stopped.exit, 0) << stopped.output;
    EXPECT_TRUE(holds(stopped.output, "ended 1 running program\n")) << stopped.output;
    second.program.finish();
    // The process log is still readable after the stop. The second monitor's exit code is checked
    // here, as its finish result is not looked at.
    const std::string log = m.tool({"processes"}).output;
    // The blank before and the tab after pin the whole field, so an exit code of 30 would not
    // match.
    EXPECT_TRUE(holds(log, " exit 3\t\"C:\\Program Files\\Tarnet\\SMKIV\" /m")) << log;
    EXPECT_TRUE(holds(log, "by (Linux shell)")) << log;
}

// Runs the programs without a CrossMachine, which would bring a machine along. TARNET_MACHINE
// names first a folder that is there but empty, then one that does not exist.
TEST(MachineCommands, NoProgramButCreateMakesAMachine) {
    const fs::path root = win32::testing::makeTempFolder("tarnet-no-machine");
    const fs::path empty = root / "empty", missing = root / "missing";
    fs::create_directories(empty);
    struct Case {
        const char* program;
        std::vector<std::string> args;
    };
    const Case cases[] = {{"QCKIV52", {"M"}},
                          {"QCKIV51B", {"M"}},
                          {"SMKIV", {}},
                          {"applet-tool", {"QNKIV51B.CPL"}},
                          {"access-tool", {}}};
    for (const fs::path& dir : {empty, missing})
        for (const Case& c : cases) {
            // The environment is spelled out for each run, since it has to point to a folder
            // without a machine.
            const ProgramRun run =
                crosstest::runProgram(kBin + "/" + c.program, c.args,
                                      {"TARNET_MACHINE=" + dir.string(), "TARNET_BIN_DIR=" + kBin,
                                       "TARNET_UI=offscreen"});
            EXPECT_EQ(run.exit, 78) << c.program << ": " << run.output;
            // Compared whole, so the reason must be the only thing the program prints.
            EXPECT_EQ(run.output, std::string(c.program) + ": no machine in \"" + dir.string() +
                                      "\" (tarnet-machine create --os ... makes one)\n");
        }
    // Checked after all ten runs, five programs on two folders: none may have left a file in the
    // one or created the other.
    EXPECT_TRUE(fs::is_empty(empty));
    EXPECT_FALSE(fs::exists(missing));
    fs::remove_all(root);
}

TEST(MachineCommands, TheToolsExitNonZeroWithTheReason) {
    CrossMachine m(win32::Edition::Win98, kBin);
    const std::string applet = kBin + "/applet-tool", access = kBin + "/access-tool";
    struct Case {
        std::string program;
        std::vector<std::string> args;
        int exit;
        // Only a part of the output has to match, while the exit code must be exact.
        std::string said;
    };
    // These run on a machine that is created but not started. Wrong arguments end with 2, a
    // failure while working with 1, and a call for help with 0.
    const Case beforeStart[] = {
        {access, {}, 1, "access-tool: connect answered UIL_ERR_NO_DRV (66)\n"},
        {access, {"KIV", "99"}, 2, "\"99\" is no channel (1 to 14)\nusage: access-tool"},
        {access, {"--help"}, 0, "usage: access-tool [PRODUCT-CODE [CHANNEL]]\n"},
        {applet, {"--help"}, 0, "usage: applet-tool MODULE [CODE ...]\n"},
        {applet, {}, 2, "applet-tool: no module given\nusage: applet-tool"},
        {applet, {"QNKIV51B.CPL", "M"}, 2, "\"M\" is no SMConfigure code (a number)"},
        {applet,
         {"NOPE.CPL"},
         1,
         "applet-tool: cannot load C:\\WINDOWS\\SYSTEM\\NOPE.CPL: module not found (error 126)\n"},
    };
    for (const Case& c : beforeStart) {
        const ProgramRun run = m.program(c.program, c.args);
        EXPECT_EQ(run.exit, c.exit) << run.output;
        EXPECT_TRUE(holds(run.output, c.said)) << c.said << "\nin\n" << run.output;
    }
    // These commands need a running host, so each must fail with the same reason before the start.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"power", "suspend"}, {"power", "resume"}, {"windows"}, {"shot", "pictures"}}) {
        const ProgramRun run = m.tool(args);
        EXPECT_EQ(run.exit, 1) << args[0];
        EXPECT_TRUE(holds(run.output, "no host runs for this machine")) << run.output;
    }
    const ProgramRun missing = m.tool({"exec", "C:\\nope.exe"});
    EXPECT_EQ(missing.exit, 1);
    EXPECT_TRUE(holds(missing.output, "cannot start C:\\nope.exe: file not found (error 2)\n"))
        << missing.output;
    const ProgramRun help = m.tool({"create", "--help"});
    EXPECT_EQ(help.exit, 0);
    EXPECT_TRUE(holds(help.output, "[--without PROGRAM]")) << help.output;

    // The NT build of the applet on 98: the driver's version is wrong.
    ASSERT_EQ(m.tool({"start"}).exit, 0);
    // The code is given in hexadecimal and must come back in the same form in the answer.
    const ProgramRun wrong = m.program(applet, {"QNKIV51B.CPL", "0x100"});
    EXPECT_EQ(wrong.exit, 1) << wrong.output;
    EXPECT_TRUE(holds(wrong.output,
                      "applet-tool: SMConfigure 0x100 answered 0x8005 (wrong driver "
                      "version)\n"))
        << wrong.output;
}

TEST(MachineCommands, WhatTheCommandsShowIsWhatRuns) {
    CrossMachine m(win32::Edition::WinXP, kBin);
    // A copy, so that only the exec run below gets the offscreen setting.
    std::vector<std::string> env = m.env;
    env.push_back("TARNET_UI=offscreen");
    // A missing file: notepad shows its name in the caption all the same.
    const ProgramRun exec = crosstest::runProgram(
        kBin + "/tarnet-machine", {"exec", "C:\\WINDOWS\\notepad.exe", "C:\\Übersicht.txt"}, env);
    ASSERT_EQ(exec.exit, 0) << exec.output;
    // The output of exec begins with the process number. It ties the window and the log entry
    // below to this very program.
    const long pid = std::strtol(exec.output.c_str(), nullptr, 10);
    ASSERT_TRUE(waitForWindow(m, "Übersicht.txt - Editor")) << m.tool({"windows"}).output;
    EXPECT_TRUE(holds(m.tool({"windows"}).output,
                      std::to_string(pid) + "\t\"Übersicht.txt - Editor\"\tNotepad\t"))
        << m.tool({"windows"}).output;
    const std::string log = m.tool({"processes"}).output;
    // The line break put before the log lets the first line match as well. With it, process 12 is
    // not taken for the end of 112.
    EXPECT_TRUE(holds("\n" + log, "\n" + std::to_string(pid) + "\t") &&
                holds(log, "running\tC:\\WINDOWS\\notepad.exe"))
        << log;
    EXPECT_EQ(m.tool({"stop"}).exit, 0);

    const std::string shown = m.tool({"show"}).output;
    const size_t at = shown.find("  built programs");
    ASSERT_NE(at, std::string::npos) << shown;
    // Cuts out the one line about built programs. If no line break follows, find gives npos and
    // substr runs to the end of the text.
    const std::string built = shown.substr(at, shown.find('\n', at) - at);
    EXPECT_TRUE(holds(built, "QCKIV52")) << built;
    // Looked for on that line only, so the same name elsewhere in the output of show does not
    // matter.
    for (const char* test : {"CPLTEST.CPL", "HOSTTEST.SYS", "W32TEST.DLL", "PROCECHO", "SMNEWNLS",
                             "libtarnet_win32.so"})
        EXPECT_FALSE(holds(built, test)) << built;
}

// No resume comes between, so stop meets a driver that is already halted. It must still report the
// driver as stopped, with no line about anything still open or about the pool.
TEST(MachineCommands, AStopAfterASuspendUnloadsTheDriverCleanly) {
    CrossMachine m(win32::Edition::Win98, kBin);
    ASSERT_EQ(m.tool({"start"}).exit, 0);
    const ProgramRun suspend = m.tool({"power", "suspend"});
    EXPECT_EQ(suspend.exit, 0) << suspend.output;
    EXPECT_TRUE(holds(suspend.output, "halted for the sleep")) << suspend.output;
    const ProgramRun stop = m.tool({"stop"});
    EXPECT_EQ(stop.exit, 0) << stop.output;
    EXPECT_TRUE(holds(stop.output, "driver QLKIV51.SYS: stopped\n")) << stop.output;
    EXPECT_FALSE(holds(stop.output, "still open")) << stop.output;
    EXPECT_FALSE(holds(stop.output, "pool:")) << stop.output;
}

}  // namespace
