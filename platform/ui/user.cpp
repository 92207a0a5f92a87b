/*
 * Turns user actions into queued messages, either plain mouse and key messages or single UIM_
 * messages that stand for a whole gesture. Actions aimed at a window check it at the time of the
 * call, before input queued earlier has been handled. Clicks share mouse, keys share postKey and
 * frame actions share frameAction, while caption buttons and tray clicks use PostMessage. Order in
 * the queue matters: an activation or a list-opening click is posted ahead of the input that
 * depends on it. Two effects do not wait for the queue: the cursor position and the path text set
 * by chooseFile.
 */
#include "platform/ui/user.h"

#include "platform/ui/model.h"

namespace ui {

namespace {

// True says only that the message was queued, not that the window acted on it.
bool post(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!IsWindow(h)) return false;
    model().post(MSG{h, msg, wp, lp, 0, {}}, true);
    return true;
}

// A client rectangle starts at (0, 0), so half of right and bottom is the centre: 75 by 23 gives
// (37, 11).
POINT centreOf(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    return POINT{r.right / 2, r.bottom / 2};
}

bool mouse(HWND h, POINT p, bool twice) {
    if (!inputAllowed(h)) return false;
    // The messages carry the client point while the model's cursor is in screen coordinates, so a
    // copy is converted and p stays as it was.
    POINT screen = p;
    ClientToScreen(h, &screen);
    model().cursor = screen;
    // Each coordinate is cut to 16 bits; a negative one survives, as -5 travels as 0xFFFB and
    // GET_X_LPARAM extends its sign again.
    const LPARAM lp = MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    post(h, WM_LBUTTONDOWN, MK_LBUTTON, lp);
    post(h, WM_LBUTTONUP, 0, lp);
    // The second press arrives as WM_LBUTTONDBLCLK in place of another WM_LBUTTONDOWN, so a double
    // click makes four messages.
    if (twice) {
        post(h, WM_LBUTTONDBLCLK, MK_LBUTTON, lp);
        post(h, WM_LBUTTONUP, 0, lp);
    }
    return true;
}

// Characters the keys carry (the stand-in's keyboard puts them in the
// scan-code byte, where TranslateMessage finds them).
LPARAM keyParam(unsigned char ch, bool shift) {
    // The low bit is a repeat count of one and the character sits in bits 16 to 23: 'A' (0x41)
    // without shift gives 0x410001.
    return static_cast<LPARAM>(1 | (static_cast<uintptr_t>(ch) << 16) | (shift ? kShiftBit : 0));
}

bool postKey(WPARAM vk, unsigned char ch, bool shift) {
    auto& m = model();
    // No window is named, so the receiver is not fixed by this call; keyIn and typeIn depend on
    // that when they queue an activation first.
    m.post(MSG{nullptr, WM_KEYDOWN, vk, keyParam(ch, shift), 0, {}}, true);
    // The two top bits are those Windows sets on a key release. The character is 0, so only the
    // press carries one.
    m.post(MSG{nullptr, WM_KEYUP, vk, keyParam(0, shift) | static_cast<LPARAM>(0xC0000000u), 0, {}},
           true);
    return true;
}

// Gives the client point in the middle of a row. A negative item means the row just after the
// last: with three items that is row 3, counted from 0.
POINT listPoint(HWND list, int item) {
    RECT r;
    GetClientRect(list, &r);
    ListViewState* st = nullptr;
    Window* w = model().window(list);
    if (w) st = std::get_if<ListViewState>(&w->control);
    // A list box has no header and rows of its own height.
    if (auto* box = w ? std::get_if<ListBoxState>(&w->control) : nullptr) {
        const int row = item < 0 ? static_cast<int>(box->items.size()) : item;
        return POINT{5, row * kListBoxRow + kListBoxRow / 2};
    }
    const int count = st ? static_cast<int>(st->items.size()) : 0;
    const int row = item < 0 ? count : item;
    return POINT{5, kListHeader + row * kListRow + kListRow / 2};
}

// Keys pressed in a top-level window's frame go to that window: it is
// activated first, as the keyboard follows the window a user works in.
void activateForKeys(HWND window) {
    // Any control's handle will do, since the activation goes to its top-level window. A refusal
    // is not reported, and the callers post their keys all the same.
    HWND top = topLevelOf(window);
    if (inputAllowed(top)) post(top, UIM_ACTIVATE, 0, 0);
}

// The frame's input reaches a top-level window the user can work with.
bool frameAction(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    HWND top = topLevelOf(window);
    if (!inputAllowed(top)) return false;
    return post(top, message, wp, lp);
}

}  // namespace

bool User::click(HWND window) {
    return mouse(window, centreOf(window), false);
}
bool User::clickAt(HWND window, int x, int y, bool twice) {
    return mouse(window, POINT{x, y}, twice);
}
bool User::doubleClick(HWND window) {
    return mouse(window, centreOf(window), true);
}

bool User::clickButton(HWND dialog, int id) {
    HWND b = GetDlgItem(dialog, id);
    return b && click(b);
}

bool User::chooseComboItem(HWND combo, int index) {
    Window* w = model().window(combo);
    auto* st = w ? std::get_if<ComboState>(&w->control) : nullptr;
    if (!st || index < 0 || index >= static_cast<int>(st->items.size()) || !inputAllowed(combo))
        return false;
    // A closed list is opened by a click queued ahead of the pick; a list already open gets no
    // click.
    if (!st->dropped) {
        const POINT p = centreOf(combo);
        const LPARAM lp = MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
        post(combo, WM_LBUTTONDOWN, MK_LBUTTON, lp);
        post(combo, WM_LBUTTONUP, 0, lp);
    }
    return post(combo, UIM_COMBOPICK, static_cast<WPARAM>(index), 0);
}

bool User::cancelComboList(HWND combo) {
    Window* w = model().window(combo);
    auto* st = w ? std::get_if<ComboState>(&w->control) : nullptr;
    if (!st || !inputAllowed(combo)) return false;
    // The cancel message is meant for an open list, so a closed one is clicked first, as in
    // chooseComboItem.
    if (!st->dropped) {
        const POINT p = centreOf(combo);
        const LPARAM lp = MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
        post(combo, WM_LBUTTONDOWN, MK_LBUTTON, lp);
        post(combo, WM_LBUTTONUP, 0, lp);
    }
    return post(combo, UIM_COMBOCANCEL, 0, 0);
}

bool User::clickListItem(HWND list, int item) {
    return mouse(list, listPoint(list, item), false);
}
bool User::doubleClickListItem(HWND list, int item) {
    return mouse(list, listPoint(list, item), true);
}

bool User::clickTab(HWND sheet, int index) {
    HWND tab = GetDlgItem(sheet, 0x3020);
    // Without such a child the handle itself is tried, so a bare tab control can be passed in
    // place of its sheet.
    if (!tab) tab = sheet;
    Window* w = model().window(tab);
    auto* st = w ? std::get_if<TabState>(&w->control) : nullptr;
    if (!st || index < 0 || index >= static_cast<int>(st->items.size()) || !inputAllowed(tab))
        return false;
    return post(tab, UIM_TABPICK, static_cast<WPARAM>(index), 0);
}

bool User::scroll(HWND bar, WORD code, int position) {
    if (!inputAllowed(bar)) return false;
    // The code and the position each get a parameter of their own, so a position above 65535 is
    // not cut to 16 bits.
    return post(bar, UIM_SCROLL, code, position);
}

bool User::key(WPARAM virtualKey, bool shift) {
    // Stays 0 for keys that carry no character, such as the arrows.
    unsigned char ch = 0;
    if (virtualKey == VK_RETURN) ch = 0x0D;
    if (virtualKey == VK_ESCAPE) ch = 0x1B;
    if (virtualKey == VK_TAB) ch = 0x09;
    if (virtualKey == VK_BACK) ch = 0x08;
    if (virtualKey == VK_SPACE) ch = ' ';
    return postKey(virtualKey, ch, shift);
}

bool User::type(std::string_view ansiText) {
    for (char c : ansiText) {
        // Bytes from 0x80 up would be negative in a signed char, which would spoil the range tests
        // and the key parameter.
        const auto ch = static_cast<unsigned char>(c);
        WPARAM vk = 0;
        if (ch >= 'a' && ch <= 'z')
            vk = ch - 32;
        else if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ')
            vk = ch;
        else
            vk = 0xE5;  // VK_PROCESSKEY: a character without a key of its own
        // Shift is reported for the capitals A to Z only; other characters are carried by ch
        // alone.
        postKey(vk, ch, ch >= 'A' && ch <= 'Z');
    }
    return true;
}

bool User::keyIn(HWND window, WPARAM virtualKey, bool shift) {
    if (!IsWindow(window)) return false;
    // Must be queued before the key, so that the window is activated by the time the key is
    // handled.
    activateForKeys(window);
    return key(virtualKey, shift);
}

bool User::typeIn(HWND window, std::string_view ansiText) {
    if (!IsWindow(window)) return false;
    activateForKeys(window);
    return type(ansiText);
}

bool User::chooseMenuItem(HWND window, UINT id) {
    // Only the presence of a menu bar is tested here; the id is passed on without being looked up.
    if (!GetMenu(window) || !inputAllowed(window)) return false;
    return post(window, UIM_MENUBAR, id, 0);
}

bool User::choosePopupItem(UINT id) {
    auto& m = model();
    if (!m.tracking) return false;
    return post(m.tracking->tracker, UIM_MENUCHOOSE, id, 0);
}

bool User::dismissPopup() {
    auto& m = model();
    if (!m.tracking) return false;
    return post(m.tracking->tracker, UIM_MENUCANCEL, 0, 0);
}

bool User::clickTray(HWND owner, UINT id, bool right, std::optional<POINT> at) {
    auto& m = model();
    for (const TrayIcon& t : m.tray)
        if (t.owner == owner && t.id == id) {
            // Set before the callbacks are posted, so an owner that opens a menu at the cursor
            // finds it in place. The default on a 1024 by 768 screen is (984, 756).
            m.cursor = at ? *at : POINT{m.screenW - 40, m.screenH - 12};
            const UINT down = right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
            const UINT up = right ? WM_RBUTTONUP : WM_LBUTTONUP;
            // The shell posts the callback; the owner may well be hidden.
            PostMessage(owner, t.callbackMessage, id, static_cast<LPARAM>(down));
            PostMessage(owner, t.callbackMessage, id, static_cast<LPARAM>(up));
            return true;
        }
    return false;
}

bool User::close(HWND window) {
    if (!IsWindow(window) || !IsWindowEnabled(window)) return false;
    // Sent as a system command, so the window procedure can still ask or decline before the window
    // goes.
    return PostMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0) != FALSE;
}

bool User::minimize(HWND window) {
    if (!IsWindow(window) || !IsWindowEnabled(window)) return false;
    return PostMessage(window, WM_SYSCOMMAND, SC_MINIMIZE, 0) != FALSE;
}

bool User::restore(HWND window) {
    if (!IsWindow(window) || !IsWindowEnabled(window)) return false;
    return PostMessage(window, WM_SYSCOMMAND, SC_RESTORE, 0) != FALSE;
}

bool User::clickCaption(HWND window) {
    return frameAction(window, UIM_ACTIVATE, 0, 0);
}

bool User::dragCaption(HWND window, int x, int y) {
    // A window that refuses activation gets no move either; otherwise it is activated first and
    // then moved.
    if (!frameAction(window, UIM_ACTIVATE, 0, 0)) return false;
    return frameAction(window, UIM_MOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

bool User::chooseSystemMenuItem(HWND window, UINT id) {
    Window* w = model().window(window);
    // Child windows are turned away here because frameAction would climb to their top-level window
    // and open that one's menu instead.
    if (!w || (w->style & WS_CHILD) || !(w->style & WS_SYSMENU)) return false;
    return frameAction(window, UIM_SYSMENU, id, 0);
}

bool User::answerMessageBox(int button) {
    auto& m = model();
    // Walks from the newest box to the oldest, passing over entries whose window is not there yet
    // or is gone.
    for (auto it = m.boxes.rbegin(); it != m.boxes.rend(); ++it)
        if (it->box && IsWindow(it->box)) {
            // When the box has no button with this id, the command such a button would send is
            // posted instead.
            if (HWND b = GetDlgItem(it->box, button)) return click(b);
            return PostMessage(it->box, WM_COMMAND,
                               MAKEWPARAM(static_cast<WORD>(button), BN_CLICKED), 0) != FALSE;
        }
    return false;
}

bool User::chooseFile(std::string_view path) {
    HWND dialog = Desktop::current().activeModal();
    HWND edit = dialog ? GetDlgItem(dialog, 0x480) : nullptr;
    if (!edit) return false;
    // The copy supplies the terminating zero a string_view may lack. The text is set at once, so
    // it is in place before the queued click on OK is handled.
    SetWindowText(edit, std::string(path).c_str());
    return clickButton(dialog, IDOK);
}

}  // namespace ui
