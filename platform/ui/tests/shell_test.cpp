// Message boxes, file dialogs, tray icons, help calls and drawing.
#include "platform/ui/shell.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/commdlg.h"
#include "platform/ui/gdi.h"
#include "platform/ui/tests/ui_fixture.h"

namespace uitest {
namespace {

using sched::ms;

// A responder answers each box, and the record left in the desktop must agree with what the caller
// got back. The box blocks the ui task, not the test, so the clock has to run before `answer` can
// be checked. The 200 ms of settling cover the longest scripted delay, 100 ms; a slower reply
// would need more.
TEST_F(UiTest, MessageBoxesAreRecordedAndAnsweredByTheScript) {
    struct Case {
        UINT style;
        ui::Reply reply;
        int expected;
    };
    const Case cases[] = {
        {MB_YESNO | MB_ICONQUESTION, ui::Reply::press(IDNO, ms(100)), IDNO},
        {MB_OK | MB_ICONSTOP, ui::Reply::press(IDCANCEL), IDOK},  // Escape on a lone OK button
        {MB_OKCANCEL, ui::Reply::press(IDCANCEL), IDCANCEL},
    };
    for (const Case& c : cases) {
        desk.setMessageBoxResponder([&](const ui::MessageBoxRecord&) { return c.reply; });
        // No button has the id -1, so a box that did not return within the settle time shows up as
        // a mismatch.
        int answer = -1;
        runUi([&] {
            // The text is split after `\xF6` because a hex escape swallows every hex digit that
            // follows, and the "ff" of "ffnet" would be read as part of it.
            answer = MessageBox(nullptr,
                                "Die Datei kann nicht ge\xF6"
                                "ffnet werden.",
                                "Protokolldatei", c.style);
        });
        settle(ms(200));
        EXPECT_EQ(answer, c.expected) << c.style;
        const ui::MessageBoxRecord& r = desk.messageBoxes().back();
        EXPECT_EQ(r.text,
                  "Die Datei kann nicht ge\xF6"
                  "ffnet werden.");
        EXPECT_EQ(r.caption, "Protokolldatei");
        EXPECT_EQ(r.style, c.style);
        EXPECT_EQ(r.answer, c.expected);
    }
}

// With no responder set, the box stays open: after 500 ms `answer` still holds -1, so MessageBox
// has not returned.
TEST_F(UiTest, HeldMessageBoxWaitsForTheUser) {
    int answer = -1;
    runUi([&] { answer = MessageBox(nullptr, "Frage", nullptr, MB_YESNOCANCEL); });
    settle(ms(500));
    EXPECT_EQ(answer, -1);
    // The box was given a null caption; the record is expected to hold "Fehler" in its place.
    EXPECT_EQ(desk.messageBoxes().back().caption, "Fehler");
    EXPECT_TRUE(user.answerMessageBox(IDYES));
    // The ui task needs clock time to resume from MessageBox and store the result.
    settle();
    EXPECT_EQ(answer, IDYES);
}

// The scripted user picks a path without an extension, and `lpstrDefExt` has to complete it:
// "C:\bericht" comes back as "C:\bericht.txt".
TEST_F(UiTest, SaveAsDialogAddsTheDefaultExtensionAndRecordsItsFilter) {
    desk.setFileDialogResponder([](const ui::FileDialogRecord&) {
        return ui::FileReply{"C:\\bericht", ms(10)};
    });
    // The buffer works both ways: "*.txt" goes in as the initial name the record must show, and
    // the chosen path overwrites it.
    char path[260] = "*.txt";
    BOOL ok = FALSE;
    runUi([&] {
        OPENFILENAMEA ofn;
        // Names and patterns alternate, each ended by a NUL. The literal's own terminator supplies
        // the second NUL that closes the list, so the explicit one at the end must stay.
        ofn.lpstrFilter = "txt-Dateien (*.txt)\0*.txt\0Alle Dateien (*.*)\0*.*\0";
        ofn.lpstrFile = path;
        ofn.nMaxFile = sizeof path;
        ofn.lpstrTitle = "Berichtsdatei ausw\xE4hlen";
        ofn.lpstrDefExt = "txt";
        ofn.Flags = OFN_OVERWRITEPROMPT | OFN_LONGNAMES;
        ok = GetSaveFileName(&ofn);
    });
    settle(ms(50));
    EXPECT_TRUE(ok);
    EXPECT_STREQ(path, "C:\\bericht.txt");
    const ui::FileDialogRecord& r = desk.fileDialogs().back();
    EXPECT_EQ(r.filter, (std::vector<std::string>{"txt-Dateien (*.txt)", "*.txt",
                                                  "Alle Dateien (*.*)", "*.*"}));
    EXPECT_EQ(r.initialName, "*.txt");
    EXPECT_EQ(r.flags, OFN_OVERWRITEPROMPT | OFN_LONGNAMES);
}

// The order of the calls is the test: modifying before adding fails, as do a second add and a
// second delete. The owner's task must keep pumping messages meanwhile, or the posted callbacks
// would not reach its procedure.
TEST_F(UiTest, TrayIconsFollowTheShellsRulesAndPostTheirCallback) {
    std::vector<std::pair<WPARAM, LPARAM>> callbacks;
    HWND owner = nullptr;
    runUi([&] {
        owner = makeWindow([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            // This must be the same number as `uCallbackMessage` below; other messages are left
            // out of the list.
            if (m == 0x0465) callbacks.emplace_back(wp, lp);
            return DefWindowProc(h, m, wp, lp);
        });
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
    });
    settle();
    NOTIFYICONDATAA nid;
    nid.hWnd = owner;
    nid.uID = 1;
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = 0x0465;
    nid.hIcon = LoadIcon(nullptr, IDI_EXCLAMATION);
    std::memset(nid.szTip, 'x', sizeof nid.szTip);  // no terminator at all
    // The process id in the name keeps test processes that run side by side from writing into one
    // trace.
    const std::filesystem::path trace =
        std::filesystem::temp_directory_path() / ("tray-trace-" + std::to_string(::getpid()));
    ::setenv("TARNET_UI_TRACE", trace.c_str(), 1);
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &nid));
    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &nid));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &nid));
    ASSERT_EQ(desk.trayIcons().size(), 1u);
    // The field held nothing but 'x' and no terminator, so the length is bounded by the shell
    // call: 63 characters are kept.
    EXPECT_EQ(desk.trayIcons()[0].tip.size(), 63u);
    std::strcpy(nid.szTip, "norvex wireless networking - Suche nach Netzwerk");
    EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &nid));
    EXPECT_EQ(desk.trayIcons()[0].tip, "norvex wireless networking - Suche nach Netzwerk");
    // The same icon and tip again is no change one sees: the trace stays quiet.
    EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &nid));
    user.clickTray(owner, 1, true);
    settle();
    // One right click posts two messages, down and then up, each with the icon's id in WPARAM and
    // the mouse message in LPARAM.
    EXPECT_EQ(callbacks,
              (std::vector<std::pair<WPARAM, LPARAM>>{{1, WM_RBUTTONDOWN}, {1, WM_RBUTTONUP}}));
    EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &nid));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &nid));
    ::unsetenv("TARNET_UI_TRACE");
    std::ifstream in(trace);
    std::vector<std::string> traced;
    // "tray " is five characters long, so searching from index 5 finds the blank after the verb
    // and cuts the rest: "tray add ..." becomes "tray add". A line without a further blank is kept
    // whole.
    for (std::string line; std::getline(in, line);)
        traced.push_back(line.substr(0, line.find(' ', 5)));
    std::filesystem::remove(trace);
    // Two modifications succeeded but one line is expected, and the refused calls leave no line
    // either.
    EXPECT_EQ(traced, (std::vector<std::string>{"tray add", "tray modify", "tray delete"}));
    // GetMessage returns 0 for the quit message, which ends the loop in the ui task; settling
    // gives it time to do so.
    PostQuitMessage(0);
    settle();
}

TEST_F(UiTest, HelpAndShellCallsAreRecorded) {
    // Pairs of control id and help id, closed by a pair of zeros. The second value comes to
    // 0x84B0085C, beyond a signed 32-bit int, hence the unsigned first term.
    const DWORD ids[] = {2140, 0x80000000u + 1200 * 0x10000u + 2140, 0, 0};
    EXPECT_TRUE(WinHelp(nullptr, "smkiv.hlp", HELP_CONTEXT, 0x21000));
    EXPECT_TRUE(WinHelp(nullptr, "QNKIV.HLP", HELP_WM_HELP, reinterpret_cast<UINT_PTR>(ids)));
    ASSERT_EQ(desk.helpCalls().size(), 2u);
    EXPECT_EQ(desk.helpCalls()[0].data, 0x21000u);
    // The closing zeros end the list and are not recorded.
    EXPECT_EQ(desk.helpCalls()[1].idPairs, (std::vector<uint32_t>{ids[0], ids[1]}));
    desk.setShellExecuteResult(2);
    // ShellExecute returns a number dressed as a handle, so it is cast back before comparing.
    EXPECT_EQ(reinterpret_cast<intptr_t>(
                  ShellExecute(nullptr, "wzcproperties", "::{x}", nullptr, nullptr, SW_SHOWNORMAL)),
              2);
    EXPECT_EQ(desk.shellCalls().back().verb, "wzcproperties");
}

// Each shape is checked at its last pixel inside and at one that must stay untouched, which pins
// down the exclusive right, bottom and end coordinates.
TEST_F(UiTest, DrawingLandsInTheWindowsRasterPixelByPixel) {
    HWND w = nullptr;
    runUi([&] {
        w = makeWindow(
            [](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); });
    });
    settle();
    HDC dc = GetDC(w);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    // Right and bottom are exclusive: the fill covers x 2 to 5 and y 2 to 4, so (5, 4) is its last
    // corner.
    RECT r{2, 2, 6, 5};
    FillRect(dc, &r, green);
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 5, 4), RGB(0, 255, 0));
    EXPECT_NE(GetPixel(dc, 6, 4), RGB(0, 255, 0));  // the right edge is outside
    HPEN dot = CreatePen(PS_DOT, 1, RGB(255, 0, 0));
    SelectObject(dc, dot);
    MoveToEx(dc, 10, 10, nullptr);
    // The dots alternate pixel by pixel, so 10 and 12 are red and 11 is not. By that pattern 14
    // would be red too, so its check tests the end point alone.
    LineTo(dc, 14, 10);
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 0, 0));
    EXPECT_NE(GetPixel(dc, 11, 10), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 12, 10), RGB(255, 0, 0));
    EXPECT_NE(GetPixel(dc, 14, 10), RGB(255, 0, 0));  // the end point is not drawn
    // Selecting the stock pen also releases `dot` from the device context, so that it can be
    // deleted at the end.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    // The outline ends at (24, 23), one short of the given 25 and 24, and the null brush leaves
    // the inside as it was.
    Rectangle(dc, 20, 20, 25, 24);
    EXPECT_EQ(GetPixel(dc, 24, 23), RGB(0, 0, 0));
    EXPECT_NE(GetPixel(dc, 22, 22), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 9999, 0), CLR_INVALID);
    SetTextColor(dc, RGB(0, 0, 255));
    TextOut(dc, 30, 30, "\xC4", 1);
    int blue = 0;
    // Counts blue pixels in a cell of 6 by 8 instead of comparing a shape; more than 6 of the 48
    // must be set.
    for (int y = 30; y < 38; ++y)
        for (int x = 30; x < 36; ++x) blue += GetPixel(dc, x, y) == RGB(0, 0, 255);
    EXPECT_GT(blue, 6);
    ReleaseDC(w, dc);
    DeleteObject(green);
    DeleteObject(dot);
}

}  // namespace
}  // namespace uitest
