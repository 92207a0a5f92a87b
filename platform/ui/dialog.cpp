// Dialogs: built from templates in dialog units, modal and modeless, the
// default dialog procedure and the dialog manager's keyboard handling.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ui/model.h"

namespace ui {

namespace {

// Climbs the parent chain to the first window that is not WS_CHILD or has no parent.
// DialogBoxIndirectParam disables that window, so an owner that is itself a control still blocks
// its whole top-level window. An unknown handle gives null.
HWND topOf(HWND h) {
    for (Window* w = model().window(h); w; w = model().window(w->parent))
        if (!(w->style & WS_CHILD) || !w->parent) return w->handle;
    return nullptr;
}

// Controls a dialog's keyboard reaches, in tab order: its children and those
// of its child dialogs (property pages).
void collectControls(HWND dialog, std::vector<HWND>& out) {
    Window* w = model().window(dialog);
    if (!w) return;
    for (HWND c : w->children) {
        Window* cw = model().window(c);
        // A child already being destroyed is left out, so focus can't be sent to it.
        if (!cw || cw->destroying) continue;
        // A nested dialog is not listed itself; its controls take its place in the order, so Tab
        // runs through a page and on to the controls after it.
        if (cw->kind == Builtin::Dialog)
            collectControls(c, out);
        else
            out.push_back(c);
    }
}

bool tabStop(HWND h) {
    Window* w = model().window(h);
    return w && (w->style & WS_TABSTOP) && IsWindowVisible(h) && IsWindowEnabled(h);
}

HWND firstTabStop(HWND dialog) {
    std::vector<HWND> all;
    collectControls(dialog, all);
    for (HWND h : all)
        if (tabStop(h)) return h;
    return nullptr;
}

// The dialog manager's focus move: an edit that receives it has its text
// selected, so that typing replaces it.
void takeFocus(HWND control) {
    SetFocus(control);
    if (Window* w = model().window(control); w && w->kind == Builtin::Edit)
        SendMessage(control, EM_SETSEL, 0, -1);
}

// Moves among the tab stops and wraps at both ends. If the focus is on none of them, it goes to
// the first, or to the last when moving backwards.
void moveFocus(HWND dialog, bool backwards) {
    std::vector<HWND> all;
    collectControls(dialog, all);
    std::vector<HWND> stops;
    for (HWND h : all)
        if (tabStop(h)) stops.push_back(h);
    if (stops.empty()) return;
    HWND focus = GetFocus();
    auto it = std::find(stops.begin(), stops.end(), focus);
    size_t i = 0;
    if (it != stops.end()) {
        const size_t cur = static_cast<size_t>(it - stops.begin());
        // The size is added before subtracting 1 because the index is unsigned: with 3 stops,
        // going back from 0 gives (0 + 3 - 1) % 3 = 2.
        i = backwards ? (cur + stops.size() - 1) % stops.size() : (cur + 1) % stops.size();
    } else if (backwards) {
        i = stops.size() - 1;
    }
    takeFocus(stops[i]);
}

// The negative height asks CreateFont for a character height rather than a cell height.
HFONT dialogFont(const DialogTemplate& t) {
    return CreateFont(-t.fontSize, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0,
                      t.fontFace ? t.fontFace : "MS Sans Serif");
}

// What dialogProc falls back on when the dialog's own procedure returned FALSE. Messages without a
// dialog meaning go on to DefWindowProc.
LRESULT defaultDialogHandling(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto& m = model();
    Window* w = m.window(h);
    if (!w || !w->dialog) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
        case WM_CLOSE: {
            HWND cancel = GetDlgItem(h, IDCANCEL);
            // A disabled Cancel button also blocks closing, with a beep. With no Cancel button at
            // all, the command is still posted, with a null control handle.
            if (cancel && !IsWindowEnabled(cancel)) {
                MessageBeep(0);
                return 0;
            }
            // Closing doesn't destroy the dialog here. It becomes an IDCANCEL command, posted so
            // that it runs after this message has returned, and the dialog's procedure decides how
            // to end.
            PostMessage(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        reinterpret_cast<LPARAM>(cancel));
            return 0;
        }
        case DM_GETDEFID:
            // The id goes in the low word and the DC_HASDEFID mark in the high word;
            // IsDialogMessage takes the two apart again on Enter.
            return MAKELONG(static_cast<WORD>(w->dialog->defId), DC_HASDEFID);
        case DM_SETDEFID:
            w->dialog->defId = static_cast<int>(wp);
            return TRUE;
        case WM_ACTIVATE:
            // Losing activation stores the focused control, and regaining it restores that one, or
            // the first tab stop if it no longer exists. A focus already inside the dialog is left
            // alone.
            if (LOWORD(wp) == WA_INACTIVE) {
                if (m.focus && IsChild(h, m.focus)) w->dialog->lastFocus = m.focus;
            } else if (!m.focus || !IsChild(h, m.focus)) {
                HWND to = IsWindow(w->dialog->lastFocus) ? w->dialog->lastFocus : firstTabStop(h);
                if (to) SetFocus(to);
            }
            return 0;
        // The dialog window doesn't keep the focus itself; it hands it to its first tab stop, if
        // it has one.
        case WM_SETFOCUS:
            if (HWND to = firstTabStop(h)) SetFocus(to);
            return 0;
        case WM_GETDLGCODE:
            return 0;
        default:
            return DefWindowProc(h, msg, wp, lp);
    }
}

}  // namespace

bool focusFirstTabStop(HWND dialog) {
    HWND first = firstTabStop(dialog);
    if (first) takeFocus(first);
    return first != nullptr;
}

// Offers each message to the program's procedure first; a zero result means not handled and leads
// to the default handling. Before createDialog attaches the DialogState, messages take the plain
// DefWindowProc path and the program's procedure doesn't see them.
LRESULT dialogProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = model().window(h);
    if (!w || !w->dialog) return DefWindowProc(h, msg, wp, lp);
    DLGPROC proc = w->dialog->proc;
    const INT_PTR r = proc ? proc(h, msg, wp, lp) : FALSE;
    if (r) {
        // For these messages the procedure's return value is itself the result. For others nonzero
        // only says "handled", and the result is read from msgResult.
        switch (msg) {
            case WM_INITDIALOG:
            case WM_CTLCOLORSTATIC:
            case WM_GETDLGCODE:
                return r;
            default:
                break;
        }
        // The procedure may have destroyed the window, so the earlier pointer must not be used;
        // the handle is looked up again.
        Window* again = model().window(h);
        return again ? again->msgResult : 0;
    }
    if (!model().window(h)) return 0;
    return defaultDialogHandling(h, msg, wp, lp);
}

// Builds the window, sizes it, creates and fills the controls, then sends WM_INITDIALOG, so the
// procedure finds everything in place. Returns null if the window could not be created or no
// longer exists after WM_INITDIALOG.
HWND createDialog(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc,
                  LPARAM param, bool child, bool modal) {
    auto& m = model();
    // Visibility is held back until after WM_INITDIALOG, so a half-built dialog isn't shown.
    DWORD style = t.style & ~WS_VISIBLE;
    if (child)
        style = (style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME)) |
                WS_CHILD;
    const bool visible = (t.style & WS_VISIBLE) != 0 && !child;
    const int cw = duToPxX(t.cx), ch = duToPxY(t.cy);
    int x = duToPxX(t.x), y = duToPxY(t.y);
    // Template positions are relative to the owner's client area, so a non-child dialog needs that
    // origin added to get screen coordinates. DS_CENTER replaces the position further down.
    if (!child && owner && !(t.style & DS_CENTER))
        if (Window* o = m.window(owner)) {
            const POINT origin = clientOriginOnScreen(*o);
            x += origin.x;
            y += origin.y;
        }
    HWND h = CreateWindowEx(t.exStyle, WC_DIALOG, t.caption ? t.caption : "", style, x, y, cw, ch,
                            owner, nullptr, instance, nullptr);
    if (!h) return nullptr;
    Window* w = m.window(h);
    w->dialog = std::make_unique<DialogState>();
    w->dialog->proc = proc;
    w->dialog->instance = instance;
    w->dialog->modal = modal;
    if (t.menuId && !child) w->menu = LoadMenu(instance, MAKEINTRESOURCE(t.menuId));
    // The template gives the client size; the frame comes around it.
    const RECT c = clientRectOf(*w);
    // The window was created with the client size as its outer size, so outer minus client is the
    // frame. If 200 wide leaves a client of 194, the frame takes 6 and the final width is 206.
    const int width = cw + (w->rect.right - w->rect.left) - (c.right - c.left);
    const int height = ch + (w->rect.bottom - w->rect.top) - (c.bottom - c.top);
    if (t.style & DS_CENTER) {
        // Centres on the screen, not on the owner: a 300 wide dialog on an 800 wide screen starts
        // at 250.
        x = (m.screenW - width) / 2;
        y = (m.screenH - height) / 2;
    }
    SetWindowPos(h, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    HFONT font = dialogFont(t);
    SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (size_t i = 0; i < t.controlCount && t.controls; ++i) {
        const DialogControl& d = t.controls[i];
        const char* text = d.text ? d.text : "";
        // Text beginning with '#' names an icon resource by number: "#12" loads icon 12, and the
        // control is created with empty text.
        const bool iconRef = text[0] == '#';
        // For a child window the menu argument carries the control id, which is how GetDlgItem
        // finds it later.
        HWND c2 = CreateWindowEx(
            d.exStyle, d.className ? d.className : WC_STATIC, iconRef ? "" : text,
            d.style | WS_CHILD | (d.hidden ? 0 : WS_VISIBLE), duToPxX(d.x), duToPxY(d.y),
            duToPxX(d.cx), duToPxY(d.cy), h, reinterpret_cast<HMENU>(static_cast<uintptr_t>(d.id)),
            instance, nullptr);
        if (!c2) continue;
        SendMessage(c2, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (iconRef) {
            const long id = std::strtol(text + 1, nullptr, 10);
            if (HICON icon = LoadIcon(instance, MAKEINTRESOURCE(static_cast<WORD>(id))))
                SendMessage(c2, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        }
        // The class is checked too, because the same low style bits mean other things in other
        // classes. If several default buttons are given, the last one wins.
        if ((d.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && d.className &&
            std::string(d.className) == WC_BUTTON)
            w->dialog->defId = d.id;
    }
    for (size_t i = 0; i < t.initCount && t.initItems; ++i) {
        HWND c2 = GetDlgItem(h, t.initItems[i].controlId);
        Window* cw2 = m.window(c2);
        if (!cw2) continue;
        // Any control that isn't a list box gets the combo box message.
        const UINT add = cw2->kind == Builtin::ListBox ? LB_ADDSTRING : CB_ADDSTRING;
        SendMessage(c2, add, 0, reinterpret_cast<LPARAM>(t.initItems[i].text));
    }
    HWND first = firstTabStop(h);
    // Nonzero from WM_INITDIALOG asks for the default focus; FALSE means the procedure has placed
    // it itself. Both handles are tested again because the procedure may have destroyed either
    // window.
    if (SendMessage(h, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(h) &&
        first && IsWindow(first) && !child)
        SetFocus(first);
    if (visible && IsWindow(h)) ShowWindow(h, SW_SHOW);
    return IsWindow(h) ? h : nullptr;
}

// Runs the loop until EndDialog marks the dialog or its window goes away, then restores the owner
// and destroys the dialog. reenable says whether the caller disabled ownerTop, and it is honoured
// on the early failure return too.
INT_PTR runModalDialog(HWND dialog, HWND ownerTop, bool reenable) {
    auto& m = model();
    Window* w = m.window(dialog);
    if (!w || !w->dialog) {
        if (reenable && IsWindow(ownerTop)) EnableWindow(ownerTop, TRUE);
        return -1;
    }
    w->dialog->modal = true;
    const bool disable = reenable;
    m.modalStack.push_back(dialog);
    INT_PTR result = 0;
    auto done = [&] {
        Window* x = m.window(dialog);
        // A dialog destroyed without EndDialog ends the loop with result still 0.
        if (!x || x->destroying) return true;
        if (x->dialog->ended) {
            result = x->dialog->result;
            return true;
        }
        return false;
    };
    // EndDialog may already have been called during WM_INITDIALOG; then the dialog isn't shown
    // here.
    if (!done()) ShowWindow(dialog, SW_SHOWNORMAL);
    if (!m.modalLoop(done)) result = 0;
    // Erased by value rather than popped, so this doesn't depend on the dialog being the last
    // entry.
    std::erase(m.modalStack, dialog);
    // The owner is enabled before the dialog is destroyed; a disabled owner could not take the
    // activation back, and another window might get it.
    if (disable && IsWindow(ownerTop)) EnableWindow(ownerTop, TRUE);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    if (ownerTop && IsWindow(ownerTop)) SetActiveWindow(ownerTop);
    return result;
}

}  // namespace ui

namespace win32 {

using ui::model;
using ui::Window;

namespace {
// Only integer resource ids are looked up. A string name gives null, which the callers report as
// ERROR_RESOURCE_NAME_NOT_FOUND.
const DialogTemplate* findTemplate(HINSTANCE instance, const char* name) {
    if (!IS_INTRESOURCE(name)) return nullptr;
    const ModuleResources* r = resourcesOf(instance);
    if (!r) return nullptr;
    return findDialog(*r, static_cast<WORD>(reinterpret_cast<uintptr_t>(name)));
}
}  // namespace

INT_PTR DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc,
                       LPARAM param) {
    const DialogTemplate* t = findTemplate(instance, templateName);
    if (!t) {
        ui::setWindowError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    return DialogBoxIndirectParam(instance, t, owner, proc, param);
}

INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const DialogTemplate* tmpl, HWND owner,
                               DLGPROC proc, LPARAM param) {
    if (!tmpl) return -1;
    // The owner is disabled before the dialog exists, so WM_INITDIALOG sees it so.
    HWND ownerTop = owner ? ui::topOf(owner) : nullptr;
    // An owner that was already disabled, for instance by an outer modal dialog, is not enabled
    // when this one ends.
    const bool disable = ownerTop && IsWindowEnabled(ownerTop);
    if (disable) EnableWindow(ownerTop, FALSE);
    HWND h = ui::createDialog(instance, *tmpl, owner, proc, param, false, true);
    if (!h) {
        // The dialog may have destroyed itself during WM_INITDIALOG.
        if (disable && IsWindow(ownerTop)) EnableWindow(ownerTop, TRUE);
        return 0;
    }
    return ui::runModalDialog(h, ownerTop, disable);
}

HWND CreateDialogParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc,
                       LPARAM param) {
    const DialogTemplate* t = findTemplate(instance, templateName);
    if (!t) {
        ui::setWindowError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return CreateDialogIndirectParam(instance, t, owner, proc, param);
}

// The modeless form: it returns at once, leaves the owner enabled, and shows the dialog only if
// the template has WS_VISIBLE.
HWND CreateDialogIndirectParam(HINSTANCE instance, const DialogTemplate* tmpl, HWND owner,
                               DLGPROC proc, LPARAM param) {
    if (!tmpl) return nullptr;
    return ui::createDialog(instance, *tmpl, owner, proc, param, false, false);
}

// Only marks the dialog as ended, so the calling procedure can go on using the window. A modal
// dialog is destroyed by runModalDialog once its loop sees the mark; a modeless one is just hidden
// and remains to be destroyed.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    auto& m = model();
    Window* w = m.liveWindow(dialog);
    if (!w || !w->dialog) return FALSE;
    w->dialog->ended = true;
    w->dialog->result = result;
    if (!w->dialog->modal) ShowWindow(dialog, SW_HIDE);
    m.wake();
    return TRUE;
}

// TRUE means the message has been dealt with, dispatching included, so the caller must not
// dispatch it again. FALSE means it belongs to neither the dialog nor its children.
BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    const bool shift = (static_cast<uintptr_t>(msg->lParam) & ui::kShiftBit) != 0;
    if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) {
        // The target control is asked first which keys it wants for itself.
        const LRESULT code =
            SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        const WPARAM key = msg->wParam;
        // These key codes equal the characters Tab, Enter and Escape (9, 13, 27), so one test
        // serves both WM_KEYDOWN and WM_CHAR.
        const bool special = key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE;
        // DLGC_WANTTAB keeps only Tab for the control; Enter and Escape still work the dialog.
        if (special && !(code & DLGC_WANTALLKEYS) && !(key == VK_TAB && (code & DLGC_WANTTAB))) {
            // The key-down did the work; its character is swallowed so that the control doesn't
            // receive it as well.
            if (msg->message == WM_CHAR) return TRUE;
            if (key == VK_TAB) {
                ui::moveFocus(dialog, shift);
            } else if (key == VK_RETURN) {
                const LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
                const int id = HIWORD(static_cast<uintptr_t>(def)) == DC_HASDEFID
                                   ? LOWORD(static_cast<uintptr_t>(def))
                                   : IDOK;
                HWND button = GetDlgItem(dialog, id);
                // A disabled or hidden default button makes Enter do nothing, but an id with no
                // button still sends its command.
                if (!button || (IsWindowEnabled(button) && IsWindowVisible(button)))
                    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                                reinterpret_cast<LPARAM>(button));
            } else {
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                            reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
            }
            return TRUE;
        }
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

// This calls the dialog's own procedure first, so passing on the same message from inside that
// procedure enters it again.
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return ui::dialogProc(dialog, message, wParam, lParam);
}

// The dialog handle is ignored: the same units apply to every dialog, whatever its font.
BOOL MapDialogRect(HWND, RECT* rect) {
    if (!rect) return FALSE;
    rect->left = ui::duToPxX(rect->left);
    rect->right = ui::duToPxX(rect->right);
    rect->top = ui::duToPxY(rect->top);
    rect->bottom = ui::duToPxY(rect->bottom);
    return TRUE;
}

LONG GetDialogBaseUnits() {
    return MAKELONG(ui::kDuX, ui::kDuY);
}

BOOL SetDlgItemText(HWND dialog, int id, const char* text) {
    return SetWindowText(GetDlgItem(dialog, id), text);
}

UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
    return static_cast<UINT>(GetWindowText(GetDlgItem(dialog, id), buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // Room enough for the longest value, "-2147483648", which takes 12 bytes with its terminator.
    char text[16];
    if (isSigned)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    else
        std::snprintf(text, sizeof text, "%u", value);
    return SetDlgItemText(dialog, id, text);
}

// Accepts spaces, an optional minus when isSigned, digits, then spaces, and nothing else. Failure
// returns 0, so only translated tells it from a real zero.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated) *translated = FALSE;
    char text[64];
    HWND item = GetDlgItem(dialog, id);
    if (!item) return 0;
    GetWindowText(item, text, sizeof text);
    const char* p = text;
    while (*p == ' ') ++p;
    bool negative = false;
    if (isSigned && *p == '-') {
        negative = true;
        ++p;
    }
    // At least one digit must follow, so an empty text, "-" and "- 5" all fail.
    if (*p < '0' || *p > '9') return 0;
    uint64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + static_cast<uint64_t>(*p - '0');
        // Checked at each digit, so v stays below 2^32 before the next multiplication and the
        // 64-bit value can't overflow. "4294967296" fails here.
        if (v > 0xFFFFFFFFull) return 0;
    }
    while (*p == ' ') ++p;
    if (*p) return 0;
    // The signed range is lopsided: "-2147483648" passes and "2147483648" doesn't.
    if (isSigned && v > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
    if (translated) *translated = TRUE;
    // Negated in 64 bits, then cut to 32: "-5" returns 0xFFFFFFFB, which the caller casts back to
    // int.
    return negative ? static_cast<UINT>(-static_cast<int64_t>(v)) : static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND b = GetDlgItem(dialog, id);
    if (!b) return FALSE;
    SendMessage(b, BM_SETCHECK, check, 0);
    return TRUE;
}

// A missing control reads as 0, the same as an unchecked one.
UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND b = GetDlgItem(dialog, id);
    return b ? static_cast<UINT>(SendMessage(b, BM_GETCHECK, 0, 0)) : 0;
}

// Both ends of the range are included and ids without a control are skipped. If check lies outside
// the range, every button in it ends up unchecked.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    if (!IsWindow(dialog)) return FALSE;
    for (int id = first; id <= last; ++id)
        if (HWND b = GetDlgItem(dialog, id))
            SendMessage(b, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessage(item, message, wParam, lParam) : 0;
}

}  // namespace win32
