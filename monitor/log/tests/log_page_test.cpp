// The log settings page in a tool sheet, driven by a scripted user: its
// defaults, the mode radios' control rules, the file check with the
// overwrite / append / cancel dialog, Apply, the browse dialog, the log icon, the comment prompt,
// and the page and the dialog as the view shows them.
#include "monitor/log/log_page.h"

#include <QImage>

#include "monitor/log/log_info_dlg.h"
#include "monitor/log/reg_dword.h"
#include "monitor/tests/log_page_fixture.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/controls.h"
#include "platform/ui/qt/font_cache_leaks.h"
#include "platform/ui/qt/offscreen.h"
#include "platform/ui/qt/view.h"
#include "platform/ui/resources.h"
#include "platform/ui/snapshot.h"
#include "platform/ui/user32.h"

namespace monitor {
namespace {

namespace fs = std::filesystem;
using sched::ms;
using testing::kLog;
using testing::LogPage;

TEST_F(LogPage, ANewSheetShowsItsKindsDefaults) {
    struct Case {
        uint32_t kind;
        const char* value;
        // Empty means that the row writes nothing to the registry before the sheet opens.
        std::optional<uint32_t> stored;
        const char* file;
        const char* interval;
        bool permanentShown;
    };
    // The row with nothing stored must come first, because the later rows write Loginterval_L
    // through the same host. 0xFFFFFFFF must give the default 25 like a missing value, while 7 and
    // 90 are shown as they are.
    const Case cases[] = {
        {kLinkLogKind, "Loginterval_L", std::nullopt, "log\\link.log", "25", true},
        {kLinkLogKind, "Loginterval_L", 0xFFFFFFFF, "log\\link.log", "25", true},
        {kLinkLogKind, "Loginterval_L", 7, "log\\link.log", "7", true},
        {kMonitorLogKind, "Loginterval_M", 90, "log\\monitor.log", "90", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + std::string(" ") + c.interval);
        if (c.stored) SetRegDword(toolHost, c.value, *c.stored);
        // The settings are made after the registry write, since the interval comes from the stored
        // value.
        s = InitialLogSettings(toolHost, c.kind);
        open();
        EXPECT_TRUE(checked(1239));
        EXPECT_TRUE(checked(1243));
        EXPECT_EQ(text(ctl(1040)), c.file);
        EXPECT_EQ(text(ctl(1004)), c.interval);
        EXPECT_EQ(s.comment, c.kind == kLinkLogKind ? "user text" : "");
        // The button belongs to the sheet, so the page has to be asked to set it. With no log mode
        // chosen it is disabled but still carries the start text.
        page().ApplyLogButton(applyButton(), true);
        EXPECT_FALSE(win32::IsWindowEnabled(applyButton()));
        EXPECT_EQ(text(applyButton()), "Protoko&llieren starten");
        for (int id : {1242, 1243, 1244})
            EXPECT_EQ(win32::IsWindowVisible(ctl(id)), c.permanentShown);
        win32::RECT r{}, sr{};
        // GetWindowRect gives screen coordinates. The corner of the page is therefore converted to
        // the sheet's client area before it is compared with the fixed position.
        win32::GetWindowRect(page().hwnd(), &r);
        win32::GetWindowRect(sheetWindow, &sr);
        win32::POINT at{r.left, r.top};
        win32::ScreenToClient(sheetWindow, &at);
        EXPECT_EQ(at.x, kToolPageX);
        EXPECT_EQ(at.y, kToolPageY);
        // Each row opens its own sheet, so this one has to be closed, and the close processed,
        // before the next row.
        user.close(sheetWindow);
        settle();
    }
}

TEST_F(LogPage, ModeRadiosSetTheControlsAndTheActionButton) {
    struct Case {
        int radio;
        uint32_t mode;
        bool interval, comments, rate;
        bool button;
        const char* buttonText;
    };
    // A fresh page has radio 1239 checked, so its row stands last, where the click really changes
    // the mode.
    const Case cases[] = {
        {1241, ManualLog, false, true, false, true, "&Einmal"},
        {1240, AutomaticLog, true, false, false, true, "Protoko&llieren starten"},
        {1242, PermanentLog, false, false, true, true, "Protoko&llieren starten"},
        {1239, NoLog, false, false, false, false, "Protoko&llieren starten"},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        // A running log and an open file are faked before each click, to prove that a change of
        // mode resets both.
        s.started = true;
        s.openFileName = "old";
        click(c.radio);
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_FALSE(s.started);
        EXPECT_EQ(s.openFileName, "");
        EXPECT_TRUE(enabled(1040));
        EXPECT_EQ(enabled(1004), c.interval);
        EXPECT_EQ(enabled(1205), c.comments);
        EXPECT_EQ(enabled(1243), c.rate);
        EXPECT_EQ(enabled(1244), c.rate);
        // The click alone is not relied on for the button: the page sets its state and text from
        // the new mode here. Manual mode has its own text, the other three share the start text.
        page().ApplyLogButton(applyButton(), true);
        EXPECT_EQ(win32::IsWindowEnabled(applyButton()), c.button);
        EXPECT_EQ(text(applyButton()), c.buttonText);
    }
}

TEST_F(LogPage, AFileWithContentAsksToOverwriteAppendOrCancel) {
    struct Case {
        const char* answer;
        int button;  // 0: the dialog is closed
        bool accepted;
        std::string left;
    };
    // Closing the dialog without a button has the same result as appending: the page is left and
    // the old content stays. Only the cancel button holds the user on the page.
    const Case cases[] = {
        {"Abbre&chen", 1041, false, "alt\r\n"},
        {"Überschrei&ben", 1047, true, ""},
        {"&Anfügen", 1048, true, "alt\r\n"},
        {"closed", 0, true, "alt\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The file is written anew for each row, because the overwrite row leaves it empty.
        put(kLog, "alt\r\n");
        s = InitialLogSettings(toolHost, kLinkLogKind);
        open();
        click(1240);
        // Leaving the page starts the file check, and the old content makes it ask.
        leave();
        const win32::HWND ask = desk.activeModal();
        // The rest of the row works on the question's controls, so the test stops here if the
        // sheet is still the active modal window.
        ASSERT_NE(ask, sheetWindow);
        EXPECT_EQ(text(ask), "Protokolldatei");
        EXPECT_EQ(text(win32::GetDlgItem(ask, 1173)),
                  win32::ansi<"Möchten Sie überschreiben oder anfügen?">);
        EXPECT_EQ(text(win32::GetDlgItem(ask, 1041)), "Abbre&chen");
        EXPECT_EQ(text(win32::GetDlgItem(ask, 1047)), win32::ansi<"Überschrei&ben">);
        EXPECT_EQ(text(win32::GetDlgItem(ask, 1048)), win32::ansi<"&Anfügen">);
        EXPECT_TRUE(win32::SendMessage(win32::GetDlgItem(ask, 1170), win32::STM_GETICON, 0, 0));
        if (c.button)
            user.clickButton(ask, c.button);
        else
            user.close(ask);
        settle();
        EXPECT_EQ(desk.activeModal(), sheetWindow);
        EXPECT_EQ(sheet->activeIndex(), c.accepted ? 1 : 0);
        EXPECT_EQ(file(kLog), c.left);
        EXPECT_EQ(s.openFileName, c.accepted ? kLog : "");
        // Just the Header bit is tested, so other pending bits do not matter here.
        EXPECT_EQ((s.pending & pending::Header) != 0, c.accepted);
        EXPECT_EQ(s.modeChanged, c.accepted);
        // After a cancel the focus is back in the file name field, ready for another name.
        if (!c.accepted) {
            EXPECT_EQ(win32::GetFocus(), ctl(1040));
        }
        user.close(sheetWindow);
        settle();
    }
}

TEST_F(LogPage, AFileThatDoesNotOpenIsSaidAndThePageStays) {
    // The message box is answered with OK at once, so the test can go on and look at its record
    // afterwards.
    desk.setMessageBoxResponder(
        [](const ui::MessageBoxRecord&) { return ui::Reply::press(win32::IDOK); });
    open();
    click(1240);
    setName("nowhere\\link.log");
    leave();
    // The lines below index the first record, so a missing box must end the test here.
    ASSERT_EQ(desk.messageBoxes().size(), 1u);
    EXPECT_EQ(
        desk.messageBoxes()[0].text,
        win32::ansi<"Die Datei kann nicht geöffnet werden.\nÜberprüfen Sie Pfad und Dateinamen.">);
    EXPECT_TRUE(desk.messageBoxes()[0].style & win32::MB_ICONSTOP);
    EXPECT_EQ(sheet->activeIndex(), 0);
    EXPECT_EQ(win32::GetFocus(), ctl(1040));
    EXPECT_EQ(s.openFileName, "");
}

TEST_F(LogPage, ApplyTogglesLoggingOncePerPressFromEitherPage) {
    open();
    click(1240);
    // The first press starts the log: the file is opened, a header and a statistics reset are
    // pending, and the button offers to stop.
    apply();
    EXPECT_TRUE(s.started);
    EXPECT_EQ(s.openFileName, kLog);
    EXPECT_EQ(s.pending, pending::Header | pending::ResetStatistics);
    EXPECT_EQ(s.buttonText, "Protoko&llieren stoppen");
    // The second press comes from the other page. Were it handled by both pages, started would
    // toggle twice and still be true.
    leave();
    apply();
    EXPECT_FALSE(s.started);
    EXPECT_EQ(s.buttonText, "Protoko&llieren starten");
    apply();
    EXPECT_TRUE(s.started);
    EXPECT_EQ(sheet->activeIndex(), 1);
}

TEST_F(LogPage, ModeNoneEndsTheSessionAtTheNextTick) {
    open();
    click(1240);
    apply();
    // Apply left its own bits pending. They are cleared so that the check below sees what the
    // change to no log adds, which is End alone.
    s.pending = 0;
    click(1239);
    leave();
    EXPECT_EQ(s.pending, pending::End);
    EXPECT_EQ(s.previousMode, NoLog);
}

TEST_F(LogPage, BrowseTakesTheChosenPathAndCancelKeepsTheName) {
    // An empty answer stands for a cancelled dialog. The responder captures it by reference, so
    // the assignment further down changes the reply to the second click.
    std::optional<std::string> answer;
    desk.setFileDialogResponder([&](const ui::FileDialogRecord&) { return ui::FileReply{answer}; });
    open();
    click(1041);
    EXPECT_EQ(text(ctl(1040)), kLog);
    // A doubled extension loses one copy: heute.log.log arrives in the field as heute.log.
    answer = "C:\\Protokolle\\heute.log.log";
    click(1041);
    EXPECT_EQ(text(ctl(1040)), "C:\\Protokolle\\heute.log");
    ASSERT_EQ(desk.fileDialogs().size(), 2u);
    const ui::FileDialogRecord& d = desk.fileDialogs()[1];
    EXPECT_TRUE(d.save);
    EXPECT_EQ(d.title, win32::ansi<"Protokolldatei auswählen">);
    // The blanks around the filter parts belong to the expected text and must not be trimmed.
    EXPECT_EQ(d.filter, (std::vector<std::string>{"Protokolldateien (*.log) ", " *.log ",
                                                  " Alle Dateien (*.*) ", " *.* "}));
    EXPECT_EQ(d.defaultExtension, "log");
    EXPECT_EQ(d.initialName, "*.log");
    EXPECT_EQ(d.flags, win32::OFN_OVERWRITEPROMPT | win32::OFN_LONGNAMES);
}

TEST_F(LogPage, CommentsIntervalAndRateComeFromTheControls) {
    open();
    click(1241);
    click(1205);
    EXPECT_TRUE(s.comments);
    click(1205);
    EXPECT_FALSE(s.comments);
    click(1240);
    // The field gets the focus, a new text, and then loses the focus to 1040; after that the
    // setting holds the 0 as typed.
    win32::SetFocus(ctl(1004));
    win32::SetWindowText(ctl(1004), "0");
    win32::SetFocus(ctl(1040));
    settle();
    EXPECT_EQ(s.interval, 0u);
    click(1242);
    click(1244);
    // The rate is checked after leaving the page, unlike the comments flag, which is checked right
    // after each click.
    leave();
    EXPECT_TRUE(s.perMinute);
}

TEST_F(LogPage, TheLogIconShowsAWrittenRecordForThreeTicks) {
    open();
    const win32::HWND icon =
        win32::CreateWindowEx(0, win32::WC_STATIC, "", win32::WS_CHILD | win32::SS_ICON, 0, 0, 32,
                              32, sheetWindow, nullptr, nullptr, nullptr);
    // One call plays one tick: it lets the page update the icon and returns the handle now shown.
    const auto shown = [&] {
        page().UpdateLogIcon(icon);
        return win32::SendMessage(icon, win32::STM_GETICON, 0, 0);
    };
    const auto handle = [&](unsigned id) {
        return reinterpret_cast<win32::LRESULT>(LoadIconRes(m, id));
    };
    // The flag is set once, while no log mode is active. That tick shows 3016, and after the
    // change of mode the record still gets its three ticks of 3013 before 3012 follows.
    s.blink = true;
    EXPECT_EQ(shown(), handle(3016));
    s.mode = AutomaticLog;
    EXPECT_EQ(shown(), handle(3013));
    EXPECT_EQ(shown(), handle(3013));
    EXPECT_EQ(shown(), handle(3013));
    EXPECT_EQ(shown(), handle(3012));
}

TEST_F(LogPage, TheCommentPromptKeepsThirtyNineCharacters) {
    std::string comment = "unset";
    // The prompt returns only when it is closed, so it runs through onCpu while the test types
    // into it.
    onCpu([&] { comment = PromptLogComment(toolHost, nullptr); });
    const win32::HWND prompt = desk.activeModal();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(text(prompt), "Protokollinformation");
    win32::SetFocus(win32::GetDlgItem(prompt, 1212));
    user.type("Zimmer 4, am Fenster, Antenne nach Norden gedreht");
    settle();
    // The field takes 40 characters, up to "Norde", but the returned comment keeps 39 and ends in
    // "Nord".
    EXPECT_EQ(text(win32::GetDlgItem(prompt, 1212)).size(), 40u);
    user.clickButton(prompt, win32::IDOK);
    settle();
    EXPECT_EQ(comment, "Zimmer 4, am Fenster, Antenne nach Nord");
}

// Adds pictures to the fixture: a window of the desktop snapshot is drawn to a PNG in the output
// folder and loaded again for the size checks.
class LogScreenshot : public LogPage {
  protected:
    fs::path out = fs::path(TARNET_TEST_OUTPUT_DIR) / "screenshots";
    // The fixture's own setup runs first; the offscreen application must exist before anything is
    // rendered.
    void SetUp() override {
        LogPage::SetUp();
        ui::qt::offscreenApplication();
        fs::create_directories(out);
    }
    QImage shot(win32::HWND window, const char* name) {
        const std::string path = (out / name).string();
        EXPECT_TRUE(ui::qt::renderToPng(desk.snapshot(), window, path));
        // A file that cannot be loaded gives a null image of width 0, so the callers' width checks
        // fail on it too.
        return QImage(QString::fromStdString(path));
    }
};

TEST_F(LogScreenshot, TheLogPageAndTheOverwriteQuestion) {
    put(kLog, "alt\r\n");
    open();
    click(1242);
    sheet->SetItemWidth(win32::ID_APPLY_NOW, 130);  // as the link test sheet has it
    page().ApplyLogButton(applyButton(), true);
    const QImage sheetImage = shot(sheetWindow, "monitor_log_page.png");
    EXPECT_GT(sheetImage.width(), 400);
    leave();
    const QImage ask = shot(desk.activeModal(), "monitor_log_overwrite.png");
    EXPECT_GT(ask.width(), 200);
    // The question is answered with append, so it does not stay open at the end of the test.
    user.clickButton(desk.activeModal(), 1048);
    settle();
}

}  // namespace
}  // namespace monitor
