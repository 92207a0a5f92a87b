// notepad.exe in-process: its window shows the file, or is empty for a
// missing one.
#include "machine/programs/notepad.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/ui/user32.h"
#include "tests/desktop_machine.h"

using namespace win32;

namespace {

TEST(Notepad, ShowsTheFileInItsWindow) {
    machine::DesktopMachine m(Edition::WinME);
    std::filesystem::create_directories(m.machine.dir() / "c/Reports");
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
    for (const Case& c : cases) {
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

}  // namespace
