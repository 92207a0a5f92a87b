// Objects bound to windows: dialogs with message maps, and property sheets
// with pages in the way the tool sheets use them.
#include "platform/ui/framework.h"

#include <string>
#include <vector>

#include "platform/ui/tests/ui_fixture.h"

namespace uitest {
namespace {

using sched::ms;

const DialogControl kStart[] = {
    {WC_BUTTON, "&Start", 1021, BS_PUSHBUTTON | WS_TABSTOP, 0, 10, 10, 50, 14},
    {WC_BUTTON, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 70, 10, 50, 14},
};

// Registers its button handler in the constructor, before there is a window. The handler asks for
// hwnd() only when it runs, at which point the dialog exists.
class CounterDialog : public ui::Dialog {
  public:
    explicit CounterDialog(const DialogTemplate* t) : ui::Dialog(t) {
        onCommand(1021, BN_CLICKED, [this] {
            ++starts;
            SetDlgItemText(hwnd(), 1021, "&Stop");
        });
    }
    int starts = 0;
    bool initialised = false;
    bool gone = false;

  protected:
    BOOL onInitDialog() override {
        // True only if the handle already leads back to this object while WM_INITDIALOG is being
        // handled.
        initialised = fromHandle(hwnd()) == this;
        return TRUE;
    }
    // Runs when the window is gone. The object itself lives on in the test, which reads the flag
    // and finds hwnd() null.
    void postNcDestroy() override { gone = true; }
};

TEST_F(UiTest, DialogObjectsGetTheirMessagesThroughTheirMessageMap) {
    const DialogTemplate t = dialogOf(kStart, 130, 40, "Zertifizierung");
    CounterDialog dlg(&t);
    INT_PTR result = 0;
    runUi([&] { result = dlg.doModal(); });
    settle();
    ASSERT_NE(dlg.hwnd(), nullptr);
    EXPECT_TRUE(dlg.initialised);
    user.clickButton(dlg.hwnd(), 1021);
    settle();
    EXPECT_EQ(dlg.starts, 1);
    char text[16];
    GetDlgItemText(dlg.hwnd(), 1021, text, sizeof text);
    EXPECT_STREQ(text, "&Stop");
    // OK is the default button, so Enter ends the dialog and doModal() returns IDOK.
    user.key(VK_RETURN);
    settle();
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(dlg.gone);
    EXPECT_EQ(dlg.hwnd(), nullptr);
}

// A results page whose apply toggles logging and keeps the sheet, as the
// tool sheets' pages do.
class TogglePage : public ui::PropertyPage {
  public:
    // The counter and the log are shared by reference between the pages, so both must outlive
    // them.
    TogglePage(const DialogTemplate* t, const char* title, int& toggles,
               std::vector<std::string>& log)
        : ui::PropertyPage(t, nullptr, title), toggles_(toggles), log_(log), title_(title) {}

  protected:
    BOOL onSetActive() override {
        log_.push_back(title_ + " active");
        // Moves the page within the sheet each time it becomes active. The flags make the zero
        // size and the null sibling count for nothing, so only 12, 65 takes effect.
        SetWindowPos(hwnd(), nullptr, 12, 65, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        return TRUE;
    }
    BOOL onApply() override {
        ++toggles_;
        // FALSE refuses the apply, which keeps the sheet open. Two pages have been shown by the
        // time the button is pressed, yet toggles must rise by just one.
        return FALSE;
    }

  private:
    int& toggles_;
    std::vector<std::string>& log_;
    std::string title_;
};

class ToolSheet : public ui::PropertySheet {
  public:
    ToolSheet() : ui::PropertySheet("Verbindungstest") {}
    bool applyEnabled = false;

  protected:
    // Gives the sheet's own Apply button a new caption and enables it, so it can be pressed
    // without a page having reported a change.
    BOOL onInitDialog() override {
        HWND apply = item(ID_APPLY_NOW);
        SetWindowText(apply, "Protoko&llieren starten");
        EnableWindow(apply, TRUE);
        applyEnabled = IsWindowEnabled(apply) != FALSE;
        return TRUE;
    }
};

TEST_F(UiTest, ToolSheetApplyTogglesOnceAndPagesComeAndGoWhileItRuns) {
    const DialogTemplate t = plainDialog(200, 100, "Seite");
    int toggles = 0;
    std::vector<std::string> log;
    // The pages are declared before the sheet, so they are destroyed after it.
    TogglePage select(&t, "Auswahl", toggles, log), results(&t, "Testergebnisse", toggles, log),
        history(&t, "Testverlauf", toggles, log);
    ToolSheet sheet;
    sheet.addPage(&results);
    sheet.addPage(&history);
    INT_PTR result = -1;
    runUi([&] { result = sheet.doModal(); });
    settle();
    ASSERT_NE(sheet.hwnd(), nullptr);
    EXPECT_TRUE(sheet.applyEnabled);
    EXPECT_EQ(sheet.activePage(), &results);
    RECT r;
    GetWindowRect(results.hwnd(), &r);
    POINT p{r.left, r.top};
    ScreenToClient(sheet.hwnd(), &p);
    EXPECT_EQ(p, (POINT{12, 65}));
    user.clickTab(sheet.hwnd(), 1);
    settle();
    user.clickButton(sheet.hwnd(), ID_APPLY_NOW);
    settle();
    EXPECT_EQ(toggles, 1);
    // A new search: the results pages go, the selection page comes.
    sheet.addPage(&select);
    // The selection page is added before the others go, so the sheet is never without a page.
    // Removing the inactive results page activates nothing; removing the active history page
    // brings up the selection page, hence the single "Auswahl active".
    sheet.removePage(&results);
    sheet.removePage(&history);
    settle();
    EXPECT_EQ(sheet.pageCount(), 1);
    EXPECT_EQ(sheet.activePage(), &select);
    EXPECT_EQ(sheet.pageIndex(&results), -1);
    EXPECT_EQ(log, (std::vector<std::string>{"Testergebnisse active", "Testverlauf active",
                                             "Auswahl active"}));
    user.clickButton(sheet.hwnd(), IDCANCEL);
    settle();
    // Cancelling gives 0 here; the initial -1 shows that doModal() really returned.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(sheet.hwnd(), nullptr);
}

TEST_F(UiTest, FrameworkWindowsSeeTheirCreationAndTimers) {
    // The handlers are registered in the constructor because WM_CREATE arrives during create();
    // one added later would miss it.
    struct Hidden : ui::Wnd {
        int created = 0, ticks = 0;
        Hidden() {
            onMessage(WM_CREATE, [this](WPARAM, LPARAM) -> LRESULT {
                ++created;
                return 0;
            });
            onMessage(WM_TIMER, [this](WPARAM, LPARAM) -> LRESULT {
                ++ticks;
                return 0;
            });
        }
    } hidden;
    runUi([&] {
        ASSERT_TRUE(hidden.create(nullptr, "", WS_BORDER, 0, 0, 0, 0, nullptr));
        SetTimer(hidden.hwnd(), 1, 1500, nullptr);
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
    });
    // With a period of 1500 ms the ticks fall at 1500, 3000 and 4500, so 4600 ms covers three; the
    // fourth would come at 6000.
    settle(ms(4600));
    EXPECT_EQ(hidden.created, 1);
    EXPECT_EQ(hidden.ticks, 3);
    // Makes GetMessage return 0, which ends the program's loop before the window is destroyed.
    PostQuitMessage(0);
    settle();
    hidden.destroy();
}

TEST_F(UiTest, CenterWindowCentresOverTheReferenceOrTheDesktopKeepingTheSize) {
    ui::Wnd owner, popup;
    RECT o{}, p{};
    runUi([&] {
        ASSERT_TRUE(owner.create(nullptr, "owner", WS_POPUP, 100, 50, 400, 300, nullptr));
        ASSERT_TRUE(popup.create(nullptr, "popup", WS_POPUP, 0, 0, 120, 80, owner.hwnd()));
        EXPECT_TRUE(popup.centerWindow(owner.hwnd()));
        GetWindowRect(popup.hwnd(), &o);
        // Without an argument the desktop is the reference, even though the popup was created with
        // an owner.
        EXPECT_TRUE(popup.centerWindow());
        GetWindowRect(popup.hwnd(), &p);
        owner.destroy();
    });
    settle();
    // Half of the spare room goes on each side: 100 + 140 = 240 across and 50 + 110 = 160 down.
    EXPECT_EQ(o.left, 100 + (400 - 120) / 2);
    EXPECT_EQ(o.top, 50 + (300 - 80) / 2);
    EXPECT_EQ(p.left, (GetSystemMetrics(SM_CXSCREEN) - 120) / 2);
    EXPECT_EQ(p.top, (GetSystemMetrics(SM_CYSCREEN) - 80) / 2);
    EXPECT_EQ(p.right - p.left, 120);
    EXPECT_EQ(p.bottom - p.top, 80);
}

}  // namespace
}  // namespace uitest
