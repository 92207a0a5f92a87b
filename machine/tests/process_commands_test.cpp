// exec, processes, logon and stop across processes: real programs of the
// bin folder started through CreateProcess.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "machine/machine_tool.h"
#include "machine/tests/run_tool.h"
#include "machine/tests/temp_machine_dir.h"
#include "platform/ui/shell_link_file.h"

namespace machine {
namespace {

namespace fs = std::filesystem;

// The folder has a space in it, so the path appears in quotes in the command lines below. The
// program's name has no extension.
constexpr const char* kEcho = "C:\\Program Files\\Tarnet\\PROCECHO";

struct ProcessCommands : ::testing::Test {
    TempMachineDir dir;
    // The last argument 0 keeps a TARNET_BIN_DIR that is already set, so a caller can point the
    // tests at another bin folder.
    void SetUp() override {
        ::setenv("TARNET_BIN_DIR", TARNET_TEST_BIN_DIR, 0);
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without its machine.
        ASSERT_EQ(tool({"create", "--os", "98"}).code, 0);
    }
    // Echo.lnk in the startup folder, starting the echo with these arguments;
    // the folder comes back.
    fs::path startupLink(const std::string& arguments) const {
        // The machine's drive C: is the folder c inside its directory, so this is C:\WINDOWS\Start
        // Menu\Programs\StartUp.
        const fs::path startup = dir.dir() / "c/WINDOWS/Start Menu/Programs/StartUp";
        fs::create_directories(startup);
        // The third field is the directory the program starts in; the process log shows it again
        // as "directory C:\WINDOWS".
        const auto bytes = ui::encodeShellLink({kEcho, "Echo", "C:\\WINDOWS", arguments, 1});
        // The stream is a temporary and closes at the end of this statement, so the link is
        // complete on disk before a logon reads it.
        std::ofstream(startup / "Echo.lnk", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return startup;
    }
    // Waits (real time) until the log shows no running program.
    static ToolRun settledProcesses() {
        // Asks up to 300 times with 10 ms between, about 3 seconds plus the commands' own time. If
        // a program still runs then, the last list is returned all the same, and the caller's
        // check fails with it instead of hanging.
        ToolRun r{};
        for (int i = 0; i < 300; ++i) {
            r = tool({"processes"});
            // The tabs tie the word to the state column, so "running" in a command line does not
            // count.
            if (r.out.find("\trunning\t") == std::string::npos) break;
            ::usleep(10000);
        }
        return r;
    }
};

TEST_F(ProcessCommands, ExecWaitsForTheCodeAndTheLogShowsEachStart) {
    // The echo's first argument comes back as its exit code, and exec --wait passes that on as its
    // own. "a b" is one argument and must be quoted again in the command line, or the program
    // would see two.
    const ToolRun run = tool({"exec", "--wait", kEcho, "9", "0", "a b"});
    EXPECT_EQ(run.code, 9);
    EXPECT_NE(run.out.find("line=\"C:\\Program Files\\Tarnet\\PROCECHO\" 9 0 \"a b\""),
              std::string::npos)
        << run.out;
    EXPECT_EQ(tool({"exec", "PROCECHO"}).code, 1);  // never searched
    // The log keeps programs that have ended, with their exit code and full command line.
    const ToolRun list = settledProcesses();
    EXPECT_NE(list.out.find("exit 9\t\"C:\\Program Files\\Tarnet\\PROCECHO\" 9 0 \"a b\""),
              std::string::npos)
        << list.out;
}

TEST_F(ProcessCommands, LogonStartsTheStartupLinksAndStopEndsWhatRuns) {
    // With these arguments the echo is still running when processes and stop are called, so stop
    // has something to end.
    const fs::path startup = startupLink("0 60000");
    const ToolRun logon = tool({"logon"});
    EXPECT_EQ(logon.code, 0) << logon.err;
    EXPECT_NE(logon.out.find("StartUp\\Echo.lnk: "), std::string::npos) << logon.out;
    EXPECT_NE(tool({"processes"}).out.find("\trunning\t"), std::string::npos);
    EXPECT_NE(tool({"show"}).out.find("Echo.lnk -> C:\\Program Files\\Tarnet\\PROCECHO 0 60000"),
              std::string::npos);

    const ToolRun stop = tool({"stop"});
    EXPECT_EQ(stop.code, 0) << stop.err;
    // The count covers the echo alone: this machine has started nothing else.
    EXPECT_NE(stop.out.find("ended 1 running program"), std::string::npos);
    const ToolRun list = settledProcesses();
    // A program ended by stop is logged with exit code 3, not with the 0 that its first argument
    // asks for. That tells it from one that ended by itself.
    EXPECT_NE(list.out.find(
                  "exit 3\t\"C:\\Program Files\\Tarnet\\PROCECHO\" 0 60000\tdirectory C:\\WINDOWS"),
              std::string::npos)
        << list.out;
}

// A startup link that is a pipe, a device or a file far too large for a
// link is no shell link, said at once; the good one still starts.
TEST_F(ProcessCommands, LogonReadsOnlyLinksThatAreRegularFilesOfASaneSize) {
    // The good link, whose echo ends by itself and needs no stop.
    const fs::path startup = startupLink("0");
    // Opening a pipe for reading normally blocks until a writer comes, so logon has to look at the
    // kind of file first.
    ASSERT_EQ(::mkfifo((startup / "Pipe.lnk").c_str(), 0600), 0);
    // Reached through a symbolic link, so the check must be on the target. Reading it to its end
    // would never finish.
    fs::create_symlink("/dev/zero", startup / "Zero.lnk");
    fs::copy_file(startup / "Echo.lnk", startup / "Huge.lnk");
    // 200u << 20 is 209715200 bytes. The start is a valid link, so the size is what gives this
    // file away.
    fs::resize_file(startup / "Huge.lnk", 200u << 20);  // sparse: a link's start, then zeros
    const ToolRun logon = tool({"logon"});
    // One bad link is enough to make logon report a failure, although the good one is started.
    EXPECT_EQ(logon.code, kExitFailed);
    for (const char* name : {"Pipe.lnk", "Zero.lnk", "Huge.lnk"})
        EXPECT_NE(logon.err.find(std::string("StartUp\\") + name + " is no shell link"),
                  std::string::npos)
            << logon.err;
    EXPECT_NE(logon.out.find("StartUp\\Echo.lnk: "), std::string::npos) << logon.out;
    // Gives the echo time to end before the fixture goes.
    settledProcesses();
}

TEST_F(ProcessCommands, ExecOfTheControlPanelHostOpensAnApplet) {
    ::setenv("TARNET_UI", "offscreen", 1);
    // On 98 the host lives in the Windows folder; the applet in the system folder.
    EXPECT_EQ(tool({"exec", "--wait", "C:\\WINDOWS\\SYSTEM\\control.exe", "CPLTEST.CPL"}).code, 1);
    // The applet is given by its bare name and is still found, unlike a program passed to exec,
    // which needs its path.
    const ToolRun run = tool({"exec", "--wait", "C:\\WINDOWS\\control.exe", "CPLTEST.CPL"});
    ::unsetenv("TARNET_UI");
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    // Because of --wait the host has ended by now, so the log is complete.
    std::ifstream in(dir.dir() / "cpltest.log");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Compared as a whole: a missing, repeated or reordered call to the applet fails, also one
    // after the dialog has closed.
    EXPECT_EQ(all,
              "INIT\nGETCOUNT\nINQUIRE 0\nNEWINQUIRE 0 size 244\n"
              "DBLCLK 0 2007 parent \"Systemsteuerung\" hidden\nSTOP 0 2007\nEXIT\n");
}

TEST_F(ProcessCommands, WindowsAndShotSeeTheGuiProgramsOfTheMachine) {
    ::setenv("TARNET_UI", "offscreen", 1);
    ::setenv("CPLTEST_DIALOG", "1", 1);
    fs::create_directories(dir.dir() / "c/Reports");
    std::ofstream(dir.dir() / "c/Reports/diag.txt") << "Dateiende";
    // Without --wait exec returns while the program goes on, so both windows stay open for the
    // steps below. The variables set above are needed only for these two starts.
    EXPECT_EQ(tool({"exec", "C:\\WINDOWS\\control.exe", "CPLTEST.CPL"}).code, 0);
    EXPECT_EQ(tool({"exec", "C:\\WINDOWS\\notepad.exe", "C:\\Reports\\diag.txt"}).code, 0);
    ::unsetenv("CPLTEST_DIALOG");
    ::unsetenv("TARNET_UI");
    ToolRun list{};
    // The windows appear some time after exec has returned. This asks up to 500 times with 20 ms
    // between, about 10 seconds, until both are there; the checks after the loop then report which
    // one is missing.
    for (int i = 0; i < 500; ++i) {
        list = tool({"windows"});
        if (list.out.find("\"CPL Test\"\t#32770\tvisible\tmodal") != std::string::npos &&
            list.out.find("\"diag.txt - Editor\"\tNotepad\tvisible") != std::string::npos)
            break;
        ::usleep(20000);
    }
    EXPECT_NE(list.out.find("\"CPL Test\"\t#32770\tvisible\tmodal"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\"diag.txt - Editor\"\tNotepad\tvisible"), std::string::npos)
        << list.out;
    const ToolRun shot = tool({"shot", (dir.root() / "shots").string()});
    EXPECT_EQ(shot.code, 0) << shot.err;
    int pictures = 0;
    // Adds one for each PNG above 100 bytes, so an all but empty picture does not count. The size
    // is asked only for files with that extension.
    for (const auto& e : fs::directory_iterator(dir.root() / "shots"))
        pictures += e.path().extension() == ".png" && fs::file_size(e.path()) > 100;
    // One picture for each of the two windows.
    EXPECT_EQ(pictures, 2);

    // Power events reach the other processes' windows in Windows' order.
    EXPECT_EQ(tool({"power", "suspend"}).code, 0);
    EXPECT_EQ(tool({"power", "resume"}).code, 0);
    // The programs' output is read only after stop has returned.
    EXPECT_EQ(tool({"stop"}).code, 0);
    std::string notepadOutput;
    // The file names are not known here, so notepad's output is found by its text.
    for (const auto& e : fs::directory_iterator(dir.dir() / "processes")) {
        std::ifstream in(e.path());
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        if (text.find("notepad:") != std::string::npos) notepadOutput = text;
    }
    // The four lines are sought as one string, so their order counts and no other event may come
    // between them.
    EXPECT_NE(notepadOutput.find("power event 0\npower event 4\npower event 18\npower event 7\n"),
              std::string::npos)
        << notepadOutput;
    // Programs that were stopped must leave no entry in the window list.
    EXPECT_EQ(tool({"windows"}).out, "");
}

}  // namespace
}  // namespace machine
