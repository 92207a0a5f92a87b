// notepad.exe in-process: its window shows the file, or is empty for a
// missing one.
#include "machine/programs/notepad.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/ui/shell.h"
#include "platform/ui/user32.h"
#include "tests/desktop_machine.h"

using namespace win32;

namespace {

TEST(Notepad, ShowsTheFileInItsWindow) {
    machine::DesktopMachine m(Edition::WinME);
    std::filesystem::create_directories(m.machine.dir() / "c/Reports");
    // The literal is split after \xFC because the f and e that follow are hex digits and would be
    // read as part of the escape.
    std::ofstream(m.machine.dir() / "c/Reports/diag.txt") << "Karte pr\xFC"
                                                             "fen\r\nDateiende";
    struct Case {
        std::vector<std::string> args;
        const char* caption;
        const char* text;
        const char* err;
    } cases[] = {
        {{"C:\\Reports\\diag.txt"},
         "diag.txt - Editor",
         "Karte pr\xFC"
         "fen\r\nDateiende",
         "showing"},
        {{"C:\\Reports\\none.txt"}, "none.txt - Editor", "", "cannot be opened (error 2)"},
    };
    // Both cases share one machine, so each closes its window before the next begins. The missing
    // file still opens a window, with empty text and the error on err.
    for (const Case& c : cases) {
        // Stays -1 while Notepad is open: runNotepad returns only once its window is closed, so
        // the 0 is awaited after the close below. The task also writes to this round's err,
        // another reason to wait.
        int code = -1;
        std::ostringstream err;
        m.runUi([&] { code = machine::runNotepad(c.args, err); });
        m.settle(sched::ms(10));
        HWND window = m.desk.findTopLevel(c.caption);
        ASSERT_NE(window, nullptr) << c.caption;
        char text[256] = {};
        GetWindowText(GetDlgItem(window, 15), text, sizeof text);
        EXPECT_STREQ(text, c.text);
        EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
        m.user.close(window);
        EXPECT_TRUE(m.settleUntil([&] { return code == 0; }));
    }
}

// A text opened through the shell on a TestMachine: Notepad runs in-process
// and its window is on the test's desktop.
TEST(Notepad, TheShellOpensATextInIt) {
    machine::DesktopMachine m(Edition::WinXP);
    std::filesystem::create_directories(m.machine.dir() / "c/Reports");
    std::ofstream(m.machine.dir() / "c/Reports/diag.txt") << "Dateiende";
    m.machine.run([] {
        // ShellExecute reports success by a value above 32; smaller ones are error codes.
        EXPECT_GT(reinterpret_cast<uintptr_t>(ShellExecute(nullptr, "open", "C:\\Reports\\diag.txt",
                                                           nullptr, nullptr, SW_SHOWNORMAL)),
                  32u);
    });
    // The shell call returns without waiting for Notepad, which needs a moment to show its window.
    m.settle(sched::ms(10));
    HWND window = m.desk.findTopLevel("diag.txt - Editor");
    ASSERT_NE(window, nullptr);
    char text[64] = {};
    GetWindowText(GetDlgItem(window, 15), text, sizeof text);
    EXPECT_STREQ(text, "Dateiende");
    m.user.close(window);
    m.settle(sched::ms(10));
    // No exit code is at hand when the shell started the program, so the vanished window is the
    // sign that it closed.
    EXPECT_EQ(m.desk.findTopLevel("diag.txt - Editor"), nullptr);
}

}  // namespace
