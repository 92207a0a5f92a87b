// Property sheets: the wizard's page order and skipping, a tabbed sheet's
// apply, and pages added and removed while the sheet runs.
#include <string>
#include <vector>

#include "platform/ui/tests/ui_fixture.h"

namespace uitest {
namespace {

using sched::ms;

// Shared between a test body and pageProc. The page procedure appends to lines, counts applies and
// reads the other fields for its answers, so a test can change the pages' behaviour while the
// sheet runs.
struct SheetLog {
    std::vector<std::string> lines;
    std::vector<int> skip;  // pages that answer -1 to PSN_SETACTIVE
    // The default answer keeps the sheet open, so a test that wants OK to close it sets
    // PSNRET_NOERROR first.
    LONG_PTR applyAnswer = PSNRET_INVALID_NOCHANGEPAGE;
    int applies = 0;
    bool refuseLeave = false;
};
// pageProc is a plain callback without a fixture pointer, so it finds the log here. It uses the
// pointer unchecked, so this must be set whenever a page can receive messages.
SheetLog* gLog = nullptr;

std::string codeName(UINT code) {
    switch (code) {
        case PSN_SETACTIVE:
            return "setactive";
        case PSN_KILLACTIVE:
            return "killactive";
        case PSN_APPLY:
            return "apply";
        case PSN_RESET:
            return "reset";
        case PSN_WIZNEXT:
            return "wiznext";
        case PSN_WIZBACK:
            return "wizback";
        case PSN_WIZFINISH:
            return "wizfinish";
        case PSN_QUERYCANCEL:
            return "querycancel";
        case PSN_HELP:
            return "help";
        default:
            // The PSN_ codes are negative numbers held in an unsigned UINT; the cast prints an
            // unnamed one as its negative number.
            return std::to_string(static_cast<int>(code));
    }
}

// Logs each event as the page's index and a word, such as "2 killactive", and answers
// notifications as gLog directs.
INT_PTR pageProc(HWND h, UINT msg, WPARAM, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        const int index = static_cast<int>(reinterpret_cast<PROPSHEETPAGEA*>(lp)->lParam);
        // Only WM_INITDIALOG brings the PROPSHEETPAGE, so the index is kept in the window for
        // later messages.
        SetWindowLongPtr(h, DWLP_USER, index);
        gLog->lines.push_back(std::to_string(index) + " init");
        return TRUE;
    }
    const auto index = static_cast<int>(GetWindowLongPtr(h, DWLP_USER));
    if (msg == WM_DESTROY) gLog->lines.push_back(std::to_string(index) + " destroy");
    if (msg != WM_NOTIFY) return FALSE;
    const UINT code = reinterpret_cast<NMHDR*>(lp)->code;
    gLog->lines.push_back(std::to_string(index) + " " + codeName(code));
    LONG_PTR answer = 0;
    if (code == PSN_SETACTIVE) {
        // An answer of -1 to PSN_SETACTIVE makes the sheet pass over this page to the next one in
        // the direction of travel.
        for (int s : gLog->skip)
            if (s == index) answer = -1;
        // Only a page that accepts activation sets the buttons. Index 3 counts as the last page
        // whatever the sheet's length, so a five-page wizard offers Finish there and never gets to
        // page 4.
        if (answer == 0)
            SendMessage(GetParent(h), PSM_SETWIZBUTTONS, 0,
                        index == 0   ? PSWIZB_NEXT
                        : index == 3 ? (PSWIZB_BACK | PSWIZB_FINISH)
                                     : (PSWIZB_BACK | PSWIZB_NEXT));
    }
    // TRUE here keeps the page active and stops the change.
    if (code == PSN_KILLACTIVE && gLog->refuseLeave) answer = TRUE;
    if (code == PSN_APPLY) {
        ++gLog->applies;
        answer = gLog->applyAnswer;
    }
    // A dialog procedure's return value only says that the message was handled; the answer the
    // sheet reads goes into DWLP_MSGRESULT.
    SetWindowLongPtr(h, DWLP_MSGRESULT, answer);
    return TRUE;
}

// Runs PropertySheet in a UI task, where it blocks, while the test body acts as the user from
// outside and settles after each action.
class SheetTest : public UiTest {
  protected:
    SheetLog log;
    // The pages point at this template rather than own it, so it lives in the fixture. A test that
    // wants other controls replaces it before run().
    DialogTemplate page = plainDialog(150, 80, "Seite");
    std::vector<HPROPSHEETPAGE> pages;
    // Neither 0 nor 1, the results the tests expect, so a sheet that has not returned cannot pass
    // for a closed one.
    INT_PTR result = -100;
    HWND sheet = nullptr;

    SheetTest() { gLog = &log; }
    // Pages still open may log while the desktop shuts down, so gLog is cleared only after that
    // has settled.
    ~SheetTest() override {
        desk.shutdown();
        settle();
        gLog = nullptr;
    }

    HPROPSHEETPAGE makePage(int index) {
        PROPSHEETPAGEA psp;
        psp.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
        psp.pResource = &page;
        psp.pszTitle = "Seite";
        psp.pfnDlgProc = pageProc;
        psp.lParam = index;
        return CreatePropertySheetPage(&psp);
    }
    // Returns with the sheet open and its first page shown; result is written only when the sheet
    // closes. The page indexes run from 0 to count - 1 and match the tab positions at the start.
    void run(int count, bool wizard, DWORD flags = 0) {
        for (int i = 0; i < count; ++i) pages.push_back(makePage(i));
        runUi([this, wizard, flags] {
            PROPSHEETHEADERA psh;
            psh.dwFlags = (wizard ? PSH_WIZARD : 0) | flags;
            psh.pszCaption = "Blatt";
            psh.nPages = static_cast<UINT>(pages.size());
            psh.phpage = pages.data();
            result = PropertySheet(&psh);
        });
        settle();
        sheet = desk.activeModal();
        ASSERT_NE(sheet, nullptr);
    }
    // Hands over the lines logged since the last call and empties the log, so each expectation
    // covers one step.
    std::vector<std::string> take() {
        auto l = log.lines;
        log.lines.clear();
        return l;
    }
    void press(int id) {
        user.clickButton(sheet, id);
        settle();
    }
};

using Lines = std::vector<std::string>;

TEST_F(SheetTest, WizardRunsThePageNotificationsInOrderAndSkipsInTheDirectionOfTravel) {
    log.skip = {1};
    run(5, true);
    EXPECT_EQ(take(), (Lines{"0 init", "0 setactive"}));
    press(ID_WIZNEXT);
    // Page 1 has to be created before it can refuse, hence its init line. On the way back it
    // exists already and logs only setactive before page 0 is reached.
    EXPECT_EQ(take(), (Lines{"0 wiznext", "0 killactive", "1 init", "1 setactive", "2 init",
                             "2 setactive"}));
    press(ID_WIZBACK);
    EXPECT_EQ(take(), (Lines{"2 wizback", "2 killactive", "1 setactive", "0 setactive"}));
    // The first press passes page 1 again and lands on 2; the second goes on to 3.
    press(ID_WIZNEXT);
    press(ID_WIZNEXT);
    EXPECT_EQ(take(), (Lines{"0 wiznext", "0 killactive", "1 setactive", "2 setactive", "2 wiznext",
                             "2 killactive", "3 init", "3 setactive"}));
    // Page 3 asked for PSWIZB_FINISH, which shows Finish in place of Next.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet, ID_WIZNEXT)));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(sheet, ID_WIZFINISH)));
    press(ID_WIZFINISH);
    // Page 4 was never reached, so it was never created.
    EXPECT_EQ(take(), (Lines{"3 wizfinish", "0 destroy", "1 destroy", "2 destroy", "3 destroy"}));
    EXPECT_EQ(result, 1);
}

TEST_F(SheetTest, WizardPageThatRefusesToBeLeftStays) {
    run(4, true);
    take();
    log.refuseLeave = true;
    press(ID_WIZNEXT);
    // No setactive follows the refused killactive, and page 1 is not created.
    EXPECT_EQ(take(), (Lines{"0 wiznext", "0 killactive"}));
    EXPECT_EQ(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0),
              SendMessage(sheet, PSM_INDEXTOHWND, 0, 0));
    log.refuseLeave = false;
    // Escape cancels the sheet: the page is asked with querycancel and told with reset, without a
    // killactive that refuseLeave could have stopped.
    user.key(VK_ESCAPE);
    settle();
    EXPECT_EQ(take(), (Lines{"0 querycancel", "0 reset", "0 destroy"}));
    EXPECT_EQ(result, 0);
}

TEST_F(SheetTest, OneApplyPressReachesOnlyTheFirstCreatedPageWhenItKeepsTheSheet) {
    run(3, false);
    // Visiting tabs 1 and 2 creates those pages, so all three exist when Apply is pressed and page
    // 2 is the active one.
    user.clickTab(sheet, 1);
    settle();
    user.clickTab(sheet, 2);
    settle();
    take();
    HWND apply = GetDlgItem(sheet, ID_APPLY_NOW);
    EXPECT_FALSE(IsWindowEnabled(apply));
    EnableWindow(apply, TRUE);  // the tools use Apply as their action button
    press(ID_APPLY_NOW);
    EXPECT_EQ(log.applies, 1);
    // The active page is asked to let go first, then the apply round starts at page 0. Its
    // PSNRET_INVALID_NOCHANGEPAGE ends the round, so pages 1 and 2 hear nothing.
    EXPECT_EQ(take(), (Lines{"2 killactive", "0 apply"}));
    EXPECT_TRUE(IsWindowEnabled(apply));
    press(ID_APPLY_NOW);
    EXPECT_EQ(log.applies, 2);
    log.applyAnswer = PSNRET_NOERROR;
    take();
    press(IDOK);
    // With PSNRET_NOERROR the round goes through all three pages, and OK then closes the sheet.
    EXPECT_EQ(take(), (Lines{"2 killactive", "0 apply", "1 apply", "2 apply", "0 destroy",
                             "1 destroy", "2 destroy"}));
    EXPECT_EQ(result, 1);
}

TEST_F(SheetTest, TabChangeAsksTheActivePageFirst) {
    run(2, false);
    take();
    log.refuseLeave = true;
    user.clickTab(sheet, 1);
    settle();
    EXPECT_EQ(take(), (Lines{"0 killactive"}));
    log.refuseLeave = false;
    user.clickTab(sheet, 1);
    settle();
    EXPECT_EQ(take(), (Lines{"0 killactive", "1 init", "1 setactive"}));
    // With the focus on the tabs the arrows choose the tab beside, not past the last.
    SetFocus(GetDlgItem(sheet, 0x3020));
    // Page 1 is the last of two tabs, so Right changes nothing and only Left leaves a trace.
    user.key(VK_RIGHT);
    user.key(VK_LEFT);
    settle();
    EXPECT_EQ(take(), (Lines{"1 killactive", "0 setactive"}));
    user.key(VK_LEFT);
    settle();
    EXPECT_EQ(take(), Lines{});
}

TEST_F(SheetTest, PagesAreAddedAndRemovedWhileTheSheetRuns) {
    run(2, false);
    take();
    // The 7 is only the label in the log; the page's position is 2, behind pages 0 and 1.
    HPROPSHEETPAGE added = makePage(7);
    EXPECT_TRUE(SendMessage(sheet, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(added)));
    EXPECT_EQ(SendMessage(GetDlgItem(sheet, IDC_TABCONTROL), TCM_GETITEMCOUNT, 0, 0), 3);
    // PSM_REMOVEPAGE takes a position. Removing 1 from the tabs 0, 1, 7 leaves 0, 7, so the click
    // on tab 1 below reaches page 7.
    SendMessage(sheet, PSM_REMOVEPAGE, 1, 0);  // never created: nothing to destroy
    EXPECT_TRUE(take().empty());
    user.clickTab(sheet, 1);
    settle();
    EXPECT_EQ(take(), (Lines{"0 killactive", "7 init", "7 setactive"}));
    // Removing the active page destroys it and activates its neighbour.
    SendMessage(sheet, PSM_REMOVEPAGE, 1, 0);
    EXPECT_EQ(take(), (Lines{"7 destroy", "0 setactive"}));
    EXPECT_EQ(SendMessage(GetDlgItem(sheet, IDC_TABCONTROL), TCM_GETITEMCOUNT, 0, 0), 1);
    user.close(sheet);
    settle();
    EXPECT_EQ(take(), (Lines{"0 querycancel", "0 reset", "0 destroy"}));
    EXPECT_EQ(result, 0);
}

// The label has no WS_TABSTOP, so 1001 is the first control that can take the focus and 1002 the
// second.
const DialogControl kTwoEdits[] = {
    {WC_STATIC, "Name:", 0xFFFF, SS_LEFT, 0, 5, 5, 40, 8},
    {WC_EDIT, "", 1001, WS_TABSTOP | WS_BORDER, 0, 50, 5, 80, 12},
    {WC_EDIT, "", 1002, WS_TABSTOP | WS_BORDER, 0, 50, 25, 80, 12},
};

TEST_F(SheetTest, APageThatComesUpTakesTheFocusUnlessTheFocusIsInItOrOnTheTabs) {
    page = dialogOf(kTwoEdits, 150, 80, "Seite");
    run(2, true);
    // Asks the sheet for the page window at each call, because a page has no window until it is
    // first shown.
    auto pageItem = [this](int index, int id) {
        return GetDlgItem(reinterpret_cast<HWND>(SendMessage(sheet, PSM_INDEXTOHWND, index, 0)),
                          id);
    };
    // The buttons come before the pages among the sheet's children.
    EXPECT_EQ(GetFocus(), pageItem(0, 1001));
    user.key(VK_TAB);
    settle();
    EXPECT_EQ(GetFocus(), pageItem(0, 1002));
    // Puts the focus outside the page, so the page that comes up has to take it.
    SetFocus(GetDlgItem(sheet, ID_WIZNEXT));
    user.key(VK_RETURN);
    settle();
    EXPECT_EQ(GetFocus(), pageItem(1, 1001));
    // Moved back by a page's own request, the focus already inside stays.
    SetFocus(pageItem(1, 1002));
    SendMessage(sheet, PSM_SETCURSEL, 1, 0);
    EXPECT_EQ(GetFocus(), pageItem(1, 1002));
}

TEST_F(SheetTest, ATabChosenWithTheArrowsKeepsTheFocusOnTheTabs) {
    page = dialogOf(kTwoEdits, 150, 80, "Seite");
    run(2, false);
    HWND tabs = GetDlgItem(sheet, IDC_TABCONTROL);
    SetFocus(tabs);
    user.key(VK_RIGHT);
    settle();
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(GetFocus(), tabs);
}

// Tab goes through the tabs, the shown page's controls and the buttons in
// their row, and round; Shift+Tab the other way. A page made later comes
// next to the tabs too.
TEST_F(SheetTest, TabGoesFromTheTabsThroughThePageToTheButtonsAndRound) {
    page = dialogOf(kTwoEdits, 150, 80, "Seite");
    run(2, false, PSH_HASHELP);
    auto pageItem = [this](int index, int id) {
        return GetDlgItem(reinterpret_cast<HWND>(SendMessage(sheet, PSM_INDEXTOHWND, index, 0)),
                          id);
    };
    // A disabled button is no Tab stop, so Apply is enabled to take its place in the round.
    SendMessage(sheet, PSM_CHANGED, SendMessage(sheet, PSM_INDEXTOHWND, 0, 0), 0);  // Apply on
    HWND tabs = GetDlgItem(sheet, IDC_TABCONTROL);
    // The stops after each of seven presses from the tabs.
    auto walk = [this, tabs](bool shift) {
        SetFocus(tabs);
        std::vector<HWND> stops;
        // Two edits, four buttons and the tabs themselves make seven stops, so the last press must
        // be back at the tabs.
        for (int i = 0; i < 7; ++i) {
            user.key(VK_TAB, shift);
            settle();
            stops.push_back(GetFocus());
        }
        return stops;
    };
    HWND ok = GetDlgItem(sheet, IDOK), cancel = GetDlgItem(sheet, IDCANCEL),
         apply = GetDlgItem(sheet, ID_APPLY_NOW), help = GetDlgItem(sheet, IDHELP);
    EXPECT_EQ(walk(false), (std::vector<HWND>{pageItem(0, 1001), pageItem(0, 1002), ok, cancel,
                                              apply, help, tabs}));
    EXPECT_EQ(walk(true), (std::vector<HWND>{help, apply, cancel, ok, pageItem(0, 1002),
                                             pageItem(0, 1001), tabs}));

    // Creates page 1 only now, after the buttons; Tab must still reach it straight from the tabs.
    user.clickTab(sheet, 1);
    settle();
    SetFocus(tabs);
    user.key(VK_TAB);
    settle();
    EXPECT_EQ(GetFocus(), pageItem(1, 1001));
    SetFocus(pageItem(1, 1002));
    user.key(VK_TAB);
    settle();
    EXPECT_EQ(GetFocus(), GetDlgItem(sheet, IDOK));
}

}  // namespace
}  // namespace uitest
