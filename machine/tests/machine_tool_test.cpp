/*
 * Runs the tool's commands in-process through tool() and checks the exit code, the text on both
 * streams and what is left on disk. Each test has its own TempMachineDir: dir.dir() is where the
 * machine goes and does not exist at first, and dir.root() is the folder around it. Several tests
 * pair a command with direct calls such as loadSettings, readText or GlobalAddAtom, which see the
 * same machine as the commands. Those calls need a machine, so create runs before them, mostly
 * under ASSERT so that a failed create ends the test there.
 */
#include "machine/machine_tool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "machine/create_machine.h"
#include "machine/registry_io.h"
#include "machine/tests/run_tool.h"
#include "machine/tests/temp_machine_dir.h"
#include "platform/win32/atoms.h"
#include "platform/win32/folders.h"

namespace machine {
namespace {

// A line of show's output: the label in a column of 20.
std::string line(std::string label, const std::string& value) {
    // Pads a short label with spaces and would cut one longer than 20. "machine directory" has 17
    // characters, so three spaces come before its value.
    label.resize(20, ' ');
    return label + value + "\n";
}

class MachineTool : public ::testing::Test {
  protected:
    TempMachineDir dir;
};

struct BadArguments {
    // The words after the program name; empty for a call without a command.
    std::vector<std::string> args;
    // The text expected right after the "tarnet-machine: " prefix. It is sought as a substring, so
    // it may stop before the end of the real message.
    const char* message;
};

TEST_F(MachineTool, BadArgumentsGetAMessageAndTheUsageAndMakeNoMachine) {
    // The range cases stand just outside the limits: -1 and 5 for 0 to 4 adapters, 0 and 65 for 1
    // to 64 processors. Both ways of giving a value, "--name value" and "--name=value", must meet
    // the same checks, also when an option is given twice.
    const BadArguments cases[] = {
        {{}, "no command given"},
        {{"boot"}, "unknown command \"boot\""},
        {{"create"}, "create needs --os"},
        {{"create", "--os", "vista"}, "unknown edition \"vista\""},
        {{"create", "--os"}, "--os needs a value"},
        {{"create", "--os", "xp", "--os", "98"}, "--os is given twice"},
        {{"create", "--os", "xp", "--adapters", "5"}, "--adapters takes 0 to 4, not \"5\""},
        {{"create", "--os", "xp", "--adapters=-1"}, "--adapters takes 0 to 4, not \"-1\""},
        {{"create", "--os", "xp", "--adapters", "two"}, "--adapters takes 0 to 4"},
        {{"create", "--os", "xp", "--cpus", "0"}, "--cpus takes 1 to 64, not \"0\""},
        {{"create", "--os", "xp", "--cpus", "65"}, "--cpus takes 1 to 64"},
        {{"create", "--os", "xp", "--user", "root"}, "--user takes admin or user, not \"root\""},
        {{"create", "--os", "xp", "--force=yes"}, "create does not take \"--force=yes\""},
        {{"create", "--os", "xp", "extra"}, "create does not take \"extra\""},
        {{"create", "--os", "xp", "--without", "SMKIV"},
         "--without takes a program of the machine"},
        {{"create", "--os", "xp", "--without"}, "--without needs a value"},
        {{"show", "now"}, "show takes no arguments"},
        {{"demo", "--os", "98"}, "demo takes no arguments"},
        {{"atoms", "--all"}, "atoms takes no arguments"},
        {{"reg"}, "reg needs export or import"},
        {{"reg", "list"}, "reg does not know \"list\""},
        {{"reg", "import"}, "reg import takes one file"},
        {{"reg", "export", "HKEY_USERS", "x"}, "reg export takes at most one key"},
        {{"start", "--driver"}, "--driver needs a module file name"},
        {{"run", "--driver", "../x.SYS"},
         "--driver takes a module file name of the bin folder, not \"../x.SYS\""},
        {{"start", "--driver=A.SYS", "--driver=B.SYS"}, "--driver is given twice"},
        {{"run", "--force"}, "run does not take \"--force\""},
        {{"stop", "now"}, "stop takes no arguments"},
    };
    // All cases share one directory. A case that made a machine would also fail the existence
    // check of those after it, so the first failure in the output is the one to look at.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const ToolRun r = tool(c.args);
        EXPECT_EQ(r.code, kExitUsage);
        // Messages and usage go to the error stream alone, so a caller that reads the output gets
        // nothing to mistake for a result.
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find(std::string("tarnet-machine: ") + c.message), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("usage: tarnet-machine create"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(dir.dir()));
    }
}

TEST_F(MachineTool, CreateTakesOptionsInEitherFormAndSaysWhatItMade) {
    // Mixes "--os=98" and "--cpus=2" with the two-word form in one call, so the parser must step
    // over one word or two as each option needs.
    const ToolRun r = tool({"create", "--os=98", "--adapters", "2", "--cpus=2", "--user", "user"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(r.out,
              "created a Windows 98 machine with 2 adapters in " + dir.dir().string() + "\n");
    // Reads the settings back from disk, since the line printed above names neither the processors
    // nor the user.
    const auto s = win32::loadSettings(dir.dir());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->edition, win32::Edition::Win98);
    EXPECT_EQ(s->cpus, 2);
    EXPECT_FALSE(s->admin);
}

TEST_F(MachineTool, AnExistingMachineIsReplacedOnlyWithForce) {
    ASSERT_EQ(tool({"create", "--os", "xp"}).code, kExitOk);
    // A registry value that create does not write itself. It tells the old machine's registry from
    // a new one, which the edition alone could not.
    RegEntryList mark(false);
    mark.text("Software\\Test", "Mark", "old");
    // A true result stands for an error here, so false means that the mark was written.
    ASSERT_FALSE(writeEntries(mark.entries()));

    const ToolRun refused = tool({"create", "--os", "98"});
    EXPECT_EQ(refused.code, kExitFailed);
    EXPECT_NE(refused.err.find("already exists (--force replaces it)"), std::string::npos);
    // The refusal must come before anything is changed: both the settings and the registry are
    // still those of the XP machine.
    EXPECT_EQ(win32::loadSettings(dir.dir())->edition, win32::Edition::WinXP);
    EXPECT_EQ(readText("Software\\Test", "Mark"), "old");

    ASSERT_EQ(tool({"create", "--os", "98", "--force"}).code, kExitOk);
    EXPECT_EQ(win32::loadSettings(dir.dir())->edition, win32::Edition::Win98);
    // With --force the registry starts afresh and is not merged with the old one, so the mark is
    // gone.
    EXPECT_FALSE(readText("Software\\Test", "Mark"));
    // Nothing of the old machine is left beside the new one.
    int entries = 0;
    // Looks at the folder around the machine, not into it: a backup or a half-made directory left
    // by the replacement would make the count 2.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.root()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(MachineTool, ForceLeavesADirectoryThatHoldsNoMachineAlone) {
    // A directory with somebody's file but no settings file. Even with --force the tool may only
    // replace what it can tell to be a machine; otherwise a mistyped path could cost a user's
    // files.
    std::filesystem::create_directories(dir.dir());
    std::ofstream(dir.dir() / "notes.txt") << "mine\n";
    const ToolRun r = tool({"create", "--os", "xp", "--force"});
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_NE(r.err.find("is not a machine directory; it is left alone"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir.dir() / "notes.txt"));
    // Not even a settings file may be added, or the next --force would take the directory for a
    // machine and replace it.
    EXPECT_FALSE(std::filesystem::exists(dir.dir() / win32::kSettingsFile));
}

TEST_F(MachineTool, AnEmptyDirectoryBecomesTheMachine) {
    std::filesystem::create_directories(dir.dir());
    // An empty directory holds nothing to lose, so create takes it without --force.
    EXPECT_EQ(tool({"create", "--os", "2000"}).code, kExitOk);
    EXPECT_EQ(win32::loadSettings(dir.dir())->edition, win32::Edition::Win2000);
}

// Replacing its own machine, with the host it starts, runs across processes
// (tests/demo_process_test.cpp).
TEST_F(MachineTool, DemoLeavesAMachineItDidNotMakeAlone) {
    // This machine comes from create, not from demo, which is the difference that demo has to
    // notice before it replaces anything.
    ASSERT_EQ(tool({"create", "--os", "me"}).code, kExitOk);
    const ToolRun refused = tool({"demo"});
    EXPECT_EQ(refused.code, kExitFailed);
    EXPECT_NE(refused.err.find("holds a machine that the demo did not make"), std::string::npos);
    EXPECT_EQ(win32::loadSettings(dir.dir())->edition, win32::Edition::WinME);
}

TEST_F(MachineTool, ShowPrintsTheMachineAndEachAdaptersKeysAndIdentity) {
    ASSERT_EQ(tool({"create", "--os", "xp", "--adapters", "2", "--cpus", "4"}).code, kExitOk);
    const ToolRun r = tool({"show"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    // The driver keys count from 0000 while show counts adapters from 1, so two adapters give the
    // keys 0000 and 0001.
    const std::string cls =
        "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Class\\"
        "{4D36E972-E325-11CE-BFC1-08002BE10318}\\";
    // Each line is sought by itself, so neither the order nor further lines matter. The instance
    // id differs from machine to machine; its line is therefore cut to 21 characters, the 20 of
    // the label column and the opening brace, which also drops the line end.
    for (const std::string& expected : {
             line("machine directory", dir.dir().string()),
             line("edition", "xp (Windows XP)"),
             line("processors", "4"),
             line("user", "administrator"),
             line("adapters", "2"),
             line("adapter 1", "norvex wireless USB RQ630"),
             line("  driver key", cls + "0000"),
             line("  driver key", cls + "0001"),
             line("  DriverVariant", "2"),
             line("  DriverMajor", "7"),
             line("  DriverMinor", "64"),
             line("  NetCfgInstanceId", "{").substr(0, 21),
         })
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n---\n" << r.out;
}

TEST_F(MachineTool, CreateWithoutProgramsKeepsThemOutAndShowSaysSo) {
    // One name comes without its extension and with a capital, the other in full, to show that
    // both lead to a program of the machine.
    ASSERT_EQ(tool({"create", "--os", "98", "--without", "Notepad", "--without=ipconfig.exe"}).code,
              kExitOk);
    // Names are stored in lower case with their extension and in the order given: "Notepad"
    // becomes "notepad.exe".
    EXPECT_EQ(win32::loadSettings(dir.dir())->without,
              (std::vector<std::string>{"notepad.exe", "ipconfig.exe"}));
    const ToolRun r = tool({"show"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    const std::string windows = win32::windowsFolder(win32::Edition::Win98);
    // A program that is kept shows its folder, and one that is left out still appears, marked as
    // such. The three stand on one line, joined by semicolons.
    EXPECT_NE(r.out.find(line("machine's programs", "control.exe (" + windows +
                                                        "); notepad.exe (left out); "
                                                        "ipconfig.exe (left out)")),
              std::string::npos)
        << r.out;
}

TEST_F(MachineTool, AtomsListsEachGlobalAtomOnItsLineWithItsReferences) {
    ASSERT_EQ(tool({"create", "--os", "98"}).code, kExitOk);
    // A new machine has no atoms, and the command then prints nothing at all, not even a heading.
    EXPECT_EQ(tool({"atoms"}).out, "");
    const win32::ATOM one = win32::GlobalAddAtom("ONE INSTALLED");
    const win32::ATOM flags = win32::GlobalAddAtom("USBFlags Set 1");
    // Atom names ignore case, so this gives the same atom and raises its count to 2. The list
    // keeps the spelling of the first call.
    ASSERT_EQ(win32::GlobalAddAtom("usbflags set 1"), flags);
    // A line break inside a name would split its entry; the list writes it as \x0A to keep one
    // atom to a line.
    const win32::ATOM odd = win32::GlobalAddAtom("two\nlines");
    // GlobalAddAtom returns 0 on failure, which would otherwise end up in the expected text.
    ASSERT_TRUE(one && flags && odd);
    char expected[160];
    std::snprintf(expected, sizeof expected,
                  "0x%04X 1 ONE INSTALLED\n0x%04X 2 USBFlags Set 1\n0x%04X 1 two\\x0Alines\n", one,
                  flags, odd);
    const ToolRun r = tool({"atoms"});
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(r.out, expected);
}

TEST_F(MachineTool, ShowWithoutMachineSaysHowToMakeOne) {
    const ToolRun r = tool({"show"});
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_NE(r.err.find("no machine in"), std::string::npos);
    // Asking about a machine must not create its directory as a side effect.
    EXPECT_FALSE(std::filesystem::exists(dir.dir()));
}

}  // namespace
}  // namespace machine
