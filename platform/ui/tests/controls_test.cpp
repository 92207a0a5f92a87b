// Dialog templates, the dialog manager's keys, and the controls'
// notifications: what a user does notifies, what the program sets does not.
#include <string>
#include <vector>

#include "platform/ui/tests/ui_fixture.h"

namespace uitest {
namespace {

using sched::ms;

// These numbers turn up again as text in the expected logs, for example "command 109 4" for the
// list box.
constexpr WORD kButton = 100, kCheck = 101, kRadio1 = 102, kRadio2 = 103, kRadio3 = 104,
               kEdit = 105, kCombo = 106, kList = 107, kDisabled = 108, kListBox = 109;

// Positions and sizes are in dialog units, and the order of the rows is the initial tab order.
// WS_GROUP on the first radio button opens the group and WS_GROUP on the edit ends it, so the
// three radio buttons exclude each other. The caption with \xFC is split in two literals because
// the "fe" after it would otherwise be read as further hex digits.
const DialogControl kControls[] = {
    {WC_BUTTON, "&Start", kButton, BS_PUSHBUTTON | WS_TABSTOP, 0, 10, 10, 50, 14},
    {WC_BUTTON,
     "Pr\xFC"
     "fen",
     kCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 0, 10, 30, 60, 10},
    {WC_BUTTON, "A", kRadio1, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0, 10, 45, 40, 10},
    {WC_BUTTON, "B", kRadio2, BS_AUTORADIOBUTTON, 0, 10, 55, 40, 10},
    {WC_BUTTON, "C", kRadio3, BS_AUTORADIOBUTTON, 0, 10, 65, 40, 10},
    {WC_EDIT, "", kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 0, 80, 10, 80, 12},
    {WC_COMBOBOX, "", kCombo, CBS_DROPDOWNLIST | WS_TABSTOP, 0, 80, 30, 80, 60},
    {WC_LISTVIEW, "", kList, LVS_REPORT | LVS_SINGLESEL | WS_TABSTOP, 0, 170, 10, 120, 80},
    {WC_BUTTON, "Aus", kDisabled, BS_PUSHBUTTON | WS_DISABLED, 0, 10, 80, 50, 14},
    {WC_LISTBOX, "", kListBox, LBS_NOTIFY | LBS_SORT, 0, 80, 50, 80, 40},
    {WC_BUTTON, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 240, 100, 50, 14},
    {WC_BUTTON, "Abbrechen", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, 240, 118, 50, 14},
};

// Opens one dialog holding all the controls and writes its notifications to log as short strings,
// so a test can compare both which notifications came and in what order. Tests clear log after
// their setup, so that only the step under test is compared.
class ControlsTest : public UiTest {
  protected:
    HWND dlg = nullptr;
    std::vector<std::string> log;
    // Neither IDOK nor IDCANCEL, so a dialog that has not ended cannot be mistaken for one that
    // has.
    INT_PTR result = -100;
    // Returns FALSE for each message, so the dialog manager's own handling goes on after the
    // logging. OK and Cancel are not logged; they end the dialog with their id, which becomes
    // result.
    DialogHandler handler{[this](HWND d, UINT m, WPARAM wp, LPARAM lp) -> INT_PTR {
        if (m == WM_INITDIALOG) dlg = d;
        if (m == WM_COMMAND) {
            // The control's id is in the low word and the notification code in the high word: a
            // list box selection change arrives as id 109, code 1.
            const WORD id = LOWORD(wp), code = HIWORD(wp);
            if (id == kCombo)
                log.push_back(commandName(code, "combo"));
            else if (id == IDOK || id == IDCANCEL)
                EndDialog(d, id);
            else if (id == kEdit)
                log.push_back(code == EN_CHANGE   ? "EN_CHANGE"
                              : code == EN_UPDATE ? "EN_UPDATE"
                                                  : "edit " + std::to_string(code));
            else
                log.push_back("command " + std::to_string(id) + " " + std::to_string(code));
        }
        if (m == WM_NOTIFY) {
            auto* hdr = reinterpret_cast<NMHDR*>(lp);
            // The header comes first in each notification structure, so the code can be read
            // through NMHDR; only then is it known which larger structure lp points to.
            if (hdr->code == LVN_ITEMCHANGED) {
                auto* nm = reinterpret_cast<NMLISTVIEW*>(lp);
                log.push_back("changed " + std::to_string(nm->iItem) +
                              ((nm->uNewState & LVIS_SELECTED) ? " on" : " off"));
            } else if (hdr->code == NM_CLICK || hdr->code == NM_DBLCLK) {
                auto* nm = reinterpret_cast<NMITEMACTIVATE*>(lp);
                log.push_back(std::string(hdr->code == NM_CLICK ? "click " : "dblclk ") +
                              std::to_string(nm->iItem));
            } else if (hdr->code == NM_SETFOCUS) {
                log.push_back("setfocus");
            }
        }
        return FALSE;
    }};
    // The template and the handler are members because the dialog is still running after open()
    // has returned.
    const DialogTemplate tmpl = dialogOf(kControls, 300, 140, "Steuerelemente");

    // Starts the program and lets it run until the dialog waits for input; dlg is filled in by
    // WM_INITDIALOG on the way. A failed ASSERT leaves only this function, not the test that
    // called it. It can be called again once the previous dialog has ended.
    void open() {
        runUi([this] { result = runDialog(tmpl, nullptr, handler); });
        settle();
        ASSERT_NE(dlg, nullptr);
    }
    HWND item(int id) { return GetDlgItem(dlg, id); }
    // Adds the items at indices 0 to 2 without selecting one, so CB_GETCURSEL still gives CB_ERR
    // afterwards.
    void fillCombo() {
        for (const char* s : {"Eins", "Zwei", "Drei"})
            SendMessage(item(kCombo), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    }
    // Fills three rows, "Station 0" to "Station 2", whose lParam is 10 plus the row. The offset
    // keeps the item data distinct from the index, so a mix-up of the two would show.
    void fillList() {
        LVCOLUMNA col;
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.pszText = const_cast<char*>("Name");
        col.cx = 100;
        ListView_InsertColumn(item(kList), 0, &col);
        for (int i = 0; i < 3; ++i) {
            LVITEMA it;
            // The mask names the fields that are filled in.
            it.mask = LVIF_TEXT | LVIF_PARAM;
            it.iItem = i;
            std::string t = "Station " + std::to_string(i);
            it.pszText = t.data();
            it.lParam = 10 + i;
            ListView_InsertItem(item(kList), &it);
        }
    }
};

TEST_F(ControlsTest, TemplatesConvertDialogUnitsAtOneFixedRate) {
    open();
    RECT client;
    GetClientRect(dlg, &client);
    // Horizontal units convert by 6/4 and vertical ones by 13/8 with integer division: 300 gives
    // 450, and 140 gives 227 from 227.5.
    EXPECT_EQ(client.right, 300 * 6 / 4);
    EXPECT_EQ(client.bottom, 140 * 13 / 8);
    RECT r;
    GetWindowRect(item(kButton), &r);
    POINT p{r.left, r.top};
    // GetWindowRect answers in screen coordinates while the template is relative to the client
    // area, so the corner is mapped back first. The button at 10, 10 lands at 15, 16 (16.25 cut
    // off), and its size 50 by 14 becomes 75 by 22 (22.75 cut off).
    ScreenToClient(dlg, &p);
    EXPECT_EQ(p, (POINT{15, 16}));
    EXPECT_EQ(r.right - r.left, 75);
    EXPECT_EQ(r.bottom - r.top, 22);
    char caption[64];
    GetWindowText(dlg, caption, sizeof caption);
    EXPECT_STREQ(caption, "Steuerelemente");
}

// One way of working the combo box, with the notifications it must cause, in order, and the index
// selected afterwards. The name doubles as the test's suffix, so it may hold only letters, digits
// and underscores.
struct ComboCase {
    const char* name;
    int action;  // 0 pick in the dropped list, 1 cancel the list, 2 arrow key while closed, 3
                 // program
    std::vector<std::string> expected;
    int selection;
};

class ComboNotifications : public ControlsTest, public ::testing::WithParamInterface<ComboCase> {};

TEST_P(ComboNotifications, MatchWhatTheProgramsExpect) {
    open();
    fillCombo();
    // Each case starts from item 0, which is why the arrow key ends at 1 and a cancelled list is
    // back at 0.
    SendMessage(item(kCombo), CB_SETCURSEL, 0, 0);
    SetFocus(item(kCombo));
    // Drops whatever filling and focusing the combo box logged, so that expected lists only what
    // the action causes.
    log.clear();
    switch (GetParam().action) {
        case 0:
            user.chooseComboItem(item(kCombo), 2);
            break;
        case 1:
            user.cancelComboList(item(kCombo));
            break;
        case 2:
            user.key(VK_DOWN);
            break;
        case 3:
            // The selection moves from 0 to 1, yet the log must stay empty: code that sets a
            // selection itself has to do the follow-up work itself.
            SendMessage(item(kCombo), CB_SETCURSEL, 1, 0);
            break;
    }
    settle();
    EXPECT_EQ(log, GetParam().expected) << GetParam().name;
    EXPECT_EQ(SendMessage(item(kCombo), CB_GETCURSEL, 0, 0), GetParam().selection);
}

// The arrow key selects without opening the list, so DROPDOWN and CLOSEUP are absent there. On a
// pick, SELCHANGE comes before SELENDOK, and CLOSEUP comes last.
INSTANTIATE_TEST_SUITE_P(
    Combo, ComboNotifications,
    ::testing::Values(ComboCase{"pick", 0, {"DROPDOWN", "SELCHANGE", "SELENDOK", "CLOSEUP"}, 2},
                      ComboCase{"cancel", 1, {"DROPDOWN", "SELENDCANCEL", "CLOSEUP"}, 0},
                      ComboCase{"keyboard", 2, {"SELCHANGE", "SELENDOK"}, 1},
                      ComboCase{"program", 3, {}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlsTest, ComboAndListBoxItemsKeepDataAndSortWithoutRegardToCase) {
    open();
    HWND lb = item(kListBox);
    for (const char* s : {"beta", "Alpha", "gamma", "alpha"})
        SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    char text[32];
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) {
        SendMessage(lb, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        order.push_back(text);
    }
    // "Alpha" and "alpha" compare equal without regard to case, and the one added first stays in
    // front.
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "alpha", "beta", "gamma"}));
    fillCombo();
    HWND cb = item(kCombo);
    SendMessage(cb, CB_SETITEMDATA, 1, 32902);
    EXPECT_EQ(SendMessage(cb, CB_GETITEMDATA, 1, 0), 32902);
    // Indices past the end give CB_ERR, both for reading item data and for selecting.
    EXPECT_EQ(SendMessage(cb, CB_GETITEMDATA, 7, 0), CB_ERR);
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, 5, 0), CB_ERR);
    SendMessage(cb, CB_SETCURSEL, 1, 0);
    GetWindowText(cb, text, sizeof text);
    EXPECT_STREQ(text, "Zwei");
    SendMessage(cb, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 0);
    // Selects the first item by program, so the click has to move the selection from 0 to 2; the
    // log must still be empty after all the messages sent so far.
    SendMessage(lb, LB_SETCURSEL, 0, 0);
    EXPECT_TRUE(log.empty());
    user.click(lb);  // the middle of the list: the third item
    settle();
    EXPECT_EQ(log,
              (std::vector<std::string>{"command 109 4", "command 109 1"}));  // focus, selection
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
}

TEST_F(ControlsTest, ListViewReportsUserClicksAndKeepsProgramSelectionsQuiet) {
    open();
    fillList();
    HWND lv = item(kList);
    ListView_SetItemText(lv, 1, 1, "00112233");
    char text[32];
    ListView_GetItemText(lv, 1, 1, text, sizeof text);
    EXPECT_STREQ(text, "00112233");
    // Selecting from the program must leave the log empty, but it does count as the old selection
    // that the next click removes.
    ListView_SetItemState(lv, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    settle();
    EXPECT_TRUE(log.empty());
    user.clickListItem(lv, 2);
    settle();
    // The old item goes off before the new one goes on, and the click is reported last, so a click
    // handler already finds the new selection. "setfocus" comes only with this first click, which
    // brings the focus to the list.
    EXPECT_EQ(log,
              (std::vector<std::string>{"setfocus", "changed 0 off", "changed 2 on", "click 2"}));
    EXPECT_EQ(ListView_GetNextItem(lv, -1, LVNI_SELECTED), 2);
    log.clear();
    user.doubleClickListItem(lv, 2);
    settle();
    // Both presses report a click, the second one after the double click. No "changed" entry
    // appears because item 2 was already selected.
    EXPECT_EQ(log, (std::vector<std::string>{"click 2", "dblclk 2", "click 2"}));
    log.clear();
    // An index of -1 clicks beside the items. That clears the selection and still reports a click,
    // with item -1, so a click handler must check the index before using it.
    user.clickListItem(lv, -1);
    settle();
    EXPECT_EQ(log, (std::vector<std::string>{"changed 2 off", "click -1"}));
    EXPECT_EQ(ListView_GetNextItem(lv, -1, LVNI_SELECTED), -1);
    LVITEMA it;
    it.mask = LVIF_PARAM;
    it.iItem = 1;
    SendMessage(lv, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
    // fillList() stored 10 + 1 for this row.
    EXPECT_EQ(it.lParam, 11);
}

TEST_F(ControlsTest, ButtonsCheckAndGroupAsTheUserClicksThem) {
    open();
    user.clickButton(dlg, kCheck);
    user.clickButton(dlg, kRadio2);
    settle();
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), BST_CHECKED);
    user.clickButton(dlg, kRadio3);
    settle();
    // Clicking C clears B without a separate step, since both are auto radio buttons in one group.
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio2), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio3), BST_CHECKED);
    // Code 0 is BN_CLICKED. B sends nothing when it is cleared by the click on C, so there are
    // three entries for three clicks.
    EXPECT_EQ(log, (std::vector<std::string>{"command 101 0", "command 103 0", "command 104 0"}));
    log.clear();
    // Checks A and clears the rest of the id range, so C loses its mark; neither this nor
    // CheckDlgButton may notify.
    CheckRadioButton(dlg, kRadio1, kRadio3, kRadio1);
    CheckDlgButton(dlg, kCheck, BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadio3), BST_UNCHECKED);
    // clickButton returns false when the user could not press the button, be it disabled or, as
    // below, hidden, and no command may follow.
    EXPECT_FALSE(user.clickButton(dlg, kDisabled));
    ShowWindow(item(kButton), SW_HIDE);
    EXPECT_FALSE(user.clickButton(dlg, kButton));
    settle();
    EXPECT_TRUE(log.empty());
}

TEST_F(ControlsTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
    open();
    // A check box is no push button, so Enter goes to the dialog's default button instead of the
    // focused control.
    SetFocus(item(kCheck));
    user.key(VK_RETURN);
    settle();
    EXPECT_EQ(result, IDOK);
    // Cleared so that the check in open() proves that a second dialog came up; the old handle
    // would satisfy it as well.
    dlg = nullptr;
    open();
    user.key(VK_ESCAPE);
    settle();
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(ControlsTest, TabMovesTheFocusAlongTheTabStops) {
    open();
    SetFocus(item(kButton));
    user.key(VK_TAB);
    settle();
    EXPECT_EQ(GetFocus(), item(kCheck));
    // The second argument holds Shift down, which walks the tab stops backwards.
    user.key(VK_TAB, true);
    settle();
    EXPECT_EQ(GetFocus(), item(kButton));
}

// The tab order is the z-order: a control placed after a sibling comes next
// to it, one placed on top comes first; a window that is no sibling leaves
// the order as it is.
TEST_F(ControlsTest, SetWindowPosMovesAControlInTheTabOrder) {
    open();
    const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    // Cancel moves behind Start, then the combo box moves to the front, which gives combo, Start,
    // Cancel, check box, the radio buttons, edit, list and so on. The third call names the dialog,
    // which is the edit's parent and no sibling, so it must change nothing.
    SetWindowPos(item(IDCANCEL), item(kButton), 0, 0, 0, 0, flags);
    SetWindowPos(item(kCombo), HWND_TOP, 0, 0, 0, 0, flags);
    SetWindowPos(item(kEdit), dlg, 0, 0, 0, 0, flags);
    EXPECT_EQ(GetWindow(dlg, GW_CHILD), item(kCombo));
    EXPECT_EQ(GetWindow(item(kCombo), GW_HWNDNEXT), item(kButton));
    EXPECT_EQ(GetWindow(item(kButton), GW_HWNDNEXT), item(IDCANCEL));
    EXPECT_EQ(GetWindow(item(IDCANCEL), GW_HWNDNEXT), item(kCheck));
    SetFocus(item(kButton));
    user.key(VK_TAB);
    settle();
    EXPECT_EQ(GetFocus(), item(IDCANCEL));
    // Two steps back from Cancel: first Start, then the combo box.
    user.key(VK_TAB, true);
    user.key(VK_TAB, true);
    settle();
    EXPECT_EQ(GetFocus(), item(kCombo));
    // The edit kept its place: after the radio buttons, before the list.
    SetFocus(item(kRadio1));
    // B and C have no WS_TABSTOP, so Tab passes over them and reaches the edit.
    user.key(VK_TAB);
    settle();
    EXPECT_EQ(GetFocus(), item(kEdit));
}

// The subclass chain an edit sees: keys before characters, and only the
// characters the chain passes on are inserted.
WNDPROC gOldEditProc = nullptr;
// A window procedure is a plain function and cannot capture anything, so the log and the old
// procedure are reached through globals. The log must be set before a key reaches filterProc,
// which uses it without a check.
std::vector<std::string>* gEditLog = nullptr;
// Logs keys and characters, then lets only hex digits and backspace (8) through. 'B' is 66 and
// goes on as 98, 'b'. A refused character returns 0 without reaching the old procedure, so the
// edit never sees it; other messages pass on unchanged.
LRESULT filterProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_KEYDOWN) gEditLog->push_back("key");
    if (m == WM_CHAR) {
        gEditLog->push_back(std::string("char ") + static_cast<char>(wp));
        if (wp >= 'A' && wp <= 'F')
            wp += 32;  // hex digits pass on in lower case
        else if (!(wp >= '0' && wp <= '9') && !(wp >= 'a' && wp <= 'f') && wp != 8)
            return 0;
    }
    return CallWindowProc(gOldEditProc, h, m, wp, lp);
}

TEST_F(ControlsTest, EditSeesKeysBeforeCharactersThroughItsSubclassAndKeepsItsLimit) {
    open();
    std::vector<std::string> chain;
    gEditLog = &chain;
    HWND e = item(kEdit);
    // SetWindowLongPtr returns the procedure it replaces, which filterProc needs to pass messages
    // on.
    gOldEditProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(filterProc)));
    SendMessage(e, EM_LIMITTEXT, 4, 0);
    SetWindowText(e, "");
    log.clear();
    SetFocus(e);
    // Typing "aZB12x3" through the filter: a goes in, Z is dropped, B becomes b, 1 and 2 go in, x
    // is dropped, and 3 passes the filter but meets the limit of four. That leaves "ab12".
    user.type("aZB12x3");
    settle();
    char text[16];
    GetWindowText(e, text, sizeof text);
    EXPECT_STREQ(text, "ab12");
    ASSERT_GE(chain.size(), 2u);
    EXPECT_EQ(chain[0], "key");
    EXPECT_EQ(chain[1], "char a");
    int changes = 0;
    for (const auto& l : log) changes += l == "EN_CHANGE";
    // One change for each inserted character; the 3 that the limit refused must not notify.
    EXPECT_EQ(changes, 4);
    gEditLog = nullptr;
}

TEST_F(ControlsTest, GetDlgItemIntReadsOnlyWholeNumbers) {
    open();
    struct Case {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL ok;
    };
    // The whole text has to be a number, with blanks around it allowed. 4294967296 is 2^32, one
    // more than a UINT holds, so it fails rather than wrapping to 0. "-3" is accepted only when a
    // signed value is asked for and then comes back as its unsigned bit pattern.
    const Case cases[] = {{"42", FALSE, 42, TRUE},
                          {" 7 ", FALSE, 7, TRUE},
                          {"-3", TRUE, static_cast<UINT>(-3), TRUE},
                          {"-3", FALSE, 0, FALSE},
                          {"12a", FALSE, 0, FALSE},
                          {"", FALSE, 0, FALSE},
                          {"4294967296", FALSE, 0, FALSE}};
    for (const Case& c : cases) {
        SetDlgItemText(dlg, kEdit, c.text);
        // Neither TRUE nor FALSE, so a call that leaves the flag untouched fails the comparison.
        // The flag is also what tells a failure from a real 0.
        BOOL ok = 2;
        EXPECT_EQ(GetDlgItemInt(dlg, kEdit, &ok, c.isSigned), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST_F(ControlsTest, DestroyedWindowsStayInvalid) {
    open();
    // The handle is kept past the dialog's end on purpose: calls with a dead handle must fail
    // quietly, with 0 or FALSE.
    HWND b = item(kButton);
    EndDialog(dlg, IDOK);
    settle();
    EXPECT_FALSE(IsWindow(b));
    EXPECT_FALSE(IsWindow(dlg));
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 0);
    EXPECT_FALSE(SetWindowText(b, "x"));
}

// Keys pressed in a window's frame: that window is activated and takes them,
// unless a modal window holds it, whose focus then gets them.
TEST_F(UiTest, KeysInAWindowReachItUnlessAModalWindowHoldsIt) {
    const DialogControl edit[] = {{WC_EDIT, "", 1001, WS_BORDER | WS_TABSTOP, 0, 10, 10, 80, 12}};
    const DialogTemplate t = dialogOf(edit, 120, 40, "Modal");
    DialogHandler handler{[](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }};
    HWND owner = nullptr, other = nullptr;
    std::string typedInOther;
    runUi([&] {
        // The owner is held by the modal dialog it is passed to; the second window has no tie to
        // that dialog and stays usable.
        owner = makeWindow(
            [](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); },
            "Besitzer");
        other = makeWindow(
            [&](HWND h, UINT m, WPARAM wp, LPARAM lp) {
                if (m == WM_CHAR) typedInOther += static_cast<char>(wp);
                return DefWindowProc(h, m, wp, lp);
            },
            "Andere");
        ShowWindow(owner, SW_SHOW);
        ShowWindow(other, SW_SHOW);
        runDialog(t, owner, handler);
    });
    settle();
    HWND modal = desk.activeModal();
    ASSERT_NE(modal, nullptr);
    // The owner is held, so the key is still accepted but goes to the edit with the focus in the
    // modal dialog, which is the active window.
    EXPECT_TRUE(user.typeIn(owner, "x"));
    settle();
    EXPECT_EQ(GetActiveWindow(), modal);
    char text[16];
    GetDlgItemText(modal, 1001, text, sizeof text);
    EXPECT_STREQ(text, "x");
    // This window is free: it becomes active and gets the focus, so the dialog's edit must still
    // read "x" afterwards.
    EXPECT_TRUE(user.typeIn(other, "y"));
    EXPECT_TRUE(user.keyIn(other, VK_BACK));
    settle();
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(GetFocus(), other);
    // Backspace arrives as a character too, so it is appended as \b and does not remove the y.
    EXPECT_EQ(typedInOther, "y\b");
    GetDlgItemText(modal, 1001, text, sizeof text);
    EXPECT_STREQ(text, "x");
    // Ends the modal loop so that the program returns before the locals its handlers refer to go
    // away.
    EndDialog(modal, IDCANCEL);
    settle();
}

}  // namespace
}  // namespace uitest
