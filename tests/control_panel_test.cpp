// The control-panel host in-process on a recording applet: the messages in
// their order, the record sizes, the list window and each way to fail.
#include "machine/programs/control_panel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "machine/programs/in_process_programs.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "platform/ui/user32.h"
#include "platform/win32/processes.h"
#include "platform/win32/time.h"
#include "platform/win32/waits.h"
#include "tests/desktop_machine.h"

using namespace win32;
using Lines = std::vector<std::string>;

namespace {

// The applet runs inside this process for these tests, so CPLTEST_MODE in this process's
// environment decides how it answers. Each test sets the mode before control.exe starts, and
// TearDown clears it so that the next test does not inherit it.
struct ControlPanel : ::testing::Test {
    // Overwrite 0 keeps a TARNET_BIN_DIR that the caller has already set.
    void SetUp() override { ::setenv("TARNET_BIN_DIR", TARNET_TEST_BIN_DIR, 0); }
    void TearDown() override { ::unsetenv("CPLTEST_MODE"); }

    // A log that does not exist reads as an empty list, which is how a test sees that no message
    // reached the applet.
    static Lines recorded(machine::DesktopMachine& m) {
        std::ifstream in(m.machine.dir() / "cpltest.log");
        Lines out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    // control.exe with these arguments on the machine; its exit code and stderr.
    static int control(machine::DesktopMachine& m, Lines args, std::string& err) {
        // -1 marks a run that has not ended. The task sets code only when runControlPanel returns,
        // so the wait stops there or at its limit of 60 simulated seconds; in the second case the
        // caller gets -1.
        int code = -1;
        std::ostringstream e;
        m.runUi([&] { code = machine::runControlPanel(args, e); });
        m.settleUntil([&] { return code != -1; });
        err = e.str();
        return code;
    }
};

// The last number of DBLCLK and STOP is the applet's own data: 2007 from NEWINQUIRE, 77 from
// INQUIRE. "static" gives real resource ids, so no NEWINQUIRE follows, and "empty" reports no
// applets, so EXIT comes straight after GETCOUNT. The size 244 is what the host put in dwSize
// before the call: five 4-byte fields and texts of 32, 64 and 128 bytes.
TEST_F(ControlPanel, OpeningAFileSendsTheMessagesInOrder) {
    struct Case {
        const char* mode;
        Lines messages;
    } cases[] = {
        {"dynamic",
         {"INIT", "GETCOUNT", "INQUIRE 0", "NEWINQUIRE 0 size 244",
          "DBLCLK 0 2007 parent \"Systemsteuerung\" hidden", "STOP 0 2007", "EXIT"}},
        {"static",
         {"INIT", "GETCOUNT", "INQUIRE 0", "DBLCLK 0 77 parent \"Systemsteuerung\" hidden",
          "STOP 0 77", "EXIT"}},
        {"empty", {"INIT", "GETCOUNT", "EXIT"}},
    };
    // The applet appends to its log, so each case needs a new machine to begin with an empty
    // record.
    for (const Case& c : cases) {
        machine::DesktopMachine m(Edition::WinXP);
        ::setenv("CPLTEST_MODE", c.mode, 1);
        std::string err;
        EXPECT_EQ(control(m, {"cpltest.cpl"}, err), 0) << c.mode;
        EXPECT_EQ(err, "");
        EXPECT_EQ(recorded(m), c.messages) << c.mode;
    }
}

TEST_F(ControlPanel, StartedOnATestMachineItRunsInProcessAtTheEditionsPlace) {
    for (auto [edition, path] : {std::pair{Edition::WinXP, "C:\\WINDOWS\\system32\\control.exe"},
                                 {Edition::Win98, "C:\\WINDOWS\\control.exe"}}) {
        SCOPED_TRACE(path);
        const std::string program = path;  // a lambda captures no structured binding
        machine::DesktopMachine m(edition);
        ::setenv("CPLTEST_MODE", "static", 1);
        // STILL_ACTIVE is not 0, so the exit code check below also fails when the process never
        // ran: a failed ASSERT leaves only the lambda, not the test.
        DWORD code = STILL_ACTIVE, id = 0;
        m.machine.run([&] {
            // CreateProcess takes a writable command line, hence a local string and its data().
            std::string line = "\"" + program + "\" CPLTEST.CPL";
            PROCESS_INFORMATION pi{};
            ASSERT_TRUE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, nullptr, &pi));
            id = pi.dwProcessId;
            EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
            // The exit code has to be read while the process handle is still open.
            GetExitCodeProcess(pi.hProcess, &code);
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        });
        EXPECT_EQ(code, 0u) << machine::takeProgramOutput();
        EXPECT_GE(id, 0x40000000u) << "an in-process program's id";
        EXPECT_EQ(recorded(m),
                  (Lines{"INIT", "GETCOUNT", "INQUIRE 0",
                         "DBLCLK 0 77 parent \"Systemsteuerung\" hidden", "STOP 0 77", "EXIT"}));
    }
}

// The cases fail one step later each time: the module does not load, it loads but lacks the
// export, or its applet answers CPL_INIT with 0. Only the last one reaches applet code, and a
// refused INIT is followed by no other message, not even EXIT.
TEST_F(ControlPanel, AModuleThatCannotServeIsFreedWithExitOne) {
    struct Case {
        const char* file;
        const char* mode;
        const char* error;
        Lines messages;
    } cases[] = {
        {"NOSUCH.CPL", "dynamic", "cannot be loaded (error 126)", {}},
        {"W32PLAIN.DLL", "dynamic", "has no CPlApplet", {}},
        {"CPLTEST.CPL", "refuse", "refused CPL_INIT", {"INIT"}},
    };
    for (const Case& c : cases) {
        machine::DesktopMachine m(Edition::Win98);
        ::setenv("CPLTEST_MODE", c.mode, 1);
        std::string err;
        EXPECT_EQ(control(m, {c.file}, err), 1) << c.file;
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
        EXPECT_EQ(recorded(m), c.messages) << c.file;
        EXPECT_EQ(m.desk.topLevelWindows().size(), 0u);
    }
}

// Without arguments the host shows its list and stays until the window is closed. The double-click
// therefore finds a visible parent, where opening a file by name has a hidden one, and STOP and
// EXIT complete the record.
TEST_F(ControlPanel, TheWindowListsTheInstallationsAppletAndOpensItOnADoubleClick) {
    machine::DesktopMachine m(Edition::WinXP);
    // The installation's applet stands in for this test: the recording one
    // under the name the installation gives.
    std::filesystem::create_directories(m.machine.dir() / "c/WINDOWS/system32");
    std::filesystem::copy_file(std::filesystem::path(TARNET_TEST_BIN_DIR) / "CPLTEST.CPL",
                               m.machine.dir() / "c/WINDOWS/system32/QNKIV51B.CPL");
    int code = -1;
    std::ostringstream err;
    m.runUi([&] { code = machine::runControlPanel({}, err); });
    // The program does not return while its window is open, so the test runs the clock for a fixed
    // time here instead of waiting for the exit code.
    m.settle(sched::ms(100));
    HWND window = m.desk.findTopLevel("Systemsteuerung");
    ASSERT_NE(window, nullptr);
    HWND list = GetDlgItem(window, 1);
    ASSERT_EQ(ListView_GetItemCount(list), 1);
    char name[64] = {};
    ListView_GetItemText(list, 0, 0, name, sizeof name);
    // This is the szName from the applet's NEWINQUIRE answer, so the list shows the dynamic name.
    EXPECT_STREQ(name, "Test-Applet");
    EXPECT_TRUE(m.user.doubleClickListItem(list, 0));
    // Gives the applet time to handle the double-click before the window closes.
    m.settle(sched::ms(100));
    EXPECT_TRUE(m.user.close(window));
    EXPECT_TRUE(m.settleUntil([&] { return code != -1; }));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(recorded(m),
              (Lines{"INIT", "GETCOUNT", "INQUIRE 0", "NEWINQUIRE 0 size 244",
                     "DBLCLK 0 2007 parent \"Systemsteuerung\" visible", "STOP 0 2007", "EXIT"}));
}

}  // namespace
