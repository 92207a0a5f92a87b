// Buttons (push, check, radio, group box), statics, edits, progress bars,
// scroll bars and tab rows: their state and their window procedures.
#include <algorithm>

#include "platform/ui/model.h"

namespace ui {

namespace {

// Finds the control state stored inside the window of h. Null covers both a handle without a
// window and a window whose control is of another kind. The pointer leads into the Window itself,
// so look it up again after any notice to the parent, whose handler may destroy the window.
template <class S>
S* stateOf(HWND h) {
    Window* w = model().window(h);
    return w ? std::get_if<S>(&w->control) : nullptr;
}

// The radio buttons of h's group: siblings from the last WS_GROUP before
// (or at) h up to the next WS_GROUP.
std::vector<HWND> radioGroup(Window& w) {
    std::vector<HWND> out;
    Window* p = model().window(w.parent);
    // A button with no parent window, or one not listed among its parent's children, forms a group
    // of its own.
    if (!p) return {w.handle};
    const auto& kids = p->children;
    auto self = std::find(kids.begin(), kids.end(), w.handle);
    if (self == kids.end()) return {w.handle};
    auto start = self;
    // Walks back to the nearest sibling with WS_GROUP, the button itself included, or to the first
    // child if none has it. With children A (group), B, C, D (group) and C clicked, it stops at A.
    while (start != kids.begin()) {
        Window* sw = model().window(*start);
        if (sw && (sw->style & WS_GROUP)) break;
        --start;
    }
    for (auto it = start; it != kids.end(); ++it) {
        Window* sw = model().window(*it);
        if (!sw) continue;
        // The mark on the first member opens this group and must not end it; the next mark does.
        // In the example A, B and C are collected and D ends the loop. Siblings of other kinds are
        // collected too, so the caller has to pick out the radio buttons.
        if (it != start && (sw->style & WS_GROUP)) break;
        out.push_back(*it);
    }
    return out;
}

// Applies a finished click, by mouse or space bar, to the check state and then tells the parent.
// The types without AUTO in their name keep their state here: the parent answers BN_CLICKED and
// sets the check itself with BM_SETCHECK.
void buttonClicked(HWND h) {
    Window* w = model().window(h);
    auto* st = w ? std::get_if<ButtonState>(&w->control) : nullptr;
    if (!st) return;
    switch (w->style & BS_TYPEMASK) {
        case BS_GROUPBOX:
            return;
        case BS_AUTOCHECKBOX:
            // Only an exact BST_CHECKED is cleared, so a box the program made indeterminate
            // becomes checked.
            st->check = st->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
            break;
        case BS_AUTO3STATE:
            st->check = (st->check + 1) % 3;
            break;
        case BS_AUTORADIOBUTTON:
            // The rest of the group is cleared before the parent is told, so its handler already
            // sees the new choice. The cleared buttons send no notice.
            for (HWND other : radioGroup(*w))
                if (Window* ow = model().window(other);
                    ow && ow != w && (ow->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                    if (auto* os = std::get_if<ButtonState>(&ow->control))
                        os->check = BST_UNCHECKED;
            st->check = BST_CHECKED;
            break;
        default:
            break;
    }
    w->invalid = true;
    // Must stay last: the parent's handler may destroy the button, and w would then point at
    // nothing.
    notifyParent(*w, BN_CLICKED);
}

// Marks the text as modified, then sends EN_UPDATE and EN_CHANGE. The handle is saved first
// because the handler of EN_UPDATE may destroy the edit; the second lookup then finds no window
// and EN_CHANGE is left out. For the same reason a caller must not touch its window or state
// pointers afterwards without a new lookup.
void editChanged(Window& w) {
    auto* st = std::get_if<EditState>(&w.control);
    if (st) st->modified = true;
    const HWND h = w.handle;
    notifyParent(w, EN_UPDATE);
    if (Window* again = model().window(h)) notifyParent(*again, EN_CHANGE);
}

}  // namespace

LRESULT buttonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = model().window(h);
    auto* st = w ? std::get_if<ButtonState>(&w->control) : nullptr;
    if (!st) return DefWindowProc(h, msg, wp, lp);
    const DWORD type = w->style & BS_TYPEMASK;
    switch (msg) {
        case BM_GETCHECK:
        case BM_GETSTATE:
            return st->check;
        case BM_SETCHECK:
            st->check = static_cast<UINT>(wp);
            w->invalid = true;
            return 0;
        case BM_SETSTYLE:
            // Only the low 16 bits are replaced, the half that holds the BS_ bits; the WS_ bits
            // above them stay. BS_NOTIFY is in the low half, so it is dropped unless wParam
            // repeats it.
            w->style = (w->style & ~0xFFFFu) | LOWORD(wp);
            w->invalid = true;
            return 0;
        case BM_CLICK:
            if (IsWindowEnabled(h)) {
                // Uses the same messages as a real click, so the focus moves and BN_CLICKED
                // follows. Only h is used from here on, since the focus change can run handlers
                // that destroy the button.
                SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
                SendMessage(h, WM_LBUTTONUP, 0, 0);
            }
            return 0;
        case WM_LBUTTONDOWN:
            if (type != BS_GROUPBOX) SetFocus(h);
            return 0;
        case WM_LBUTTONUP:
            buttonClicked(h);
            return 0;
        case WM_KEYDOWN:
            if (wp == VK_SPACE && type != BS_GROUPBOX) {
                buttonClicked(h);
                return 0;
            }
            return DefWindowProc(h, msg, wp, lp);
        case WM_GETDLGCODE:
            if (type == BS_GROUPBOX) return DLGC_STATIC;
            // Telling default and ordinary push buttons apart lets dialog code move the default
            // mark as the focus travels; the radio answer below lets it recognise the members of a
            // group.
            if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
                return DLGC_BUTTON | DLGC_RADIOBUTTON;
            return DLGC_BUTTON;
        case WM_SETFOCUS:
            if (w->style & BS_NOTIFY) notifyParent(*w, BN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            if (w->style & BS_NOTIFY) notifyParent(*w, BN_KILLFOCUS);
            return 0;
        default:
            return DefWindowProc(h, msg, wp, lp);
    }
}

LRESULT staticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = model().window(h);
    auto* st = w ? std::get_if<StaticState>(&w->control) : nullptr;
    if (!st) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
        case STM_SETICON: {
            // The former icon goes back to the caller and is not destroyed here.
            HICON old = st->icon;
            st->icon = reinterpret_cast<HICON>(wp);
            w->invalid = true;
            // An icon static takes the picture's size, as on Windows.
            if ((w->style & SS_TYPEMASK) == SS_ICON && !(w->style & SS_CENTERIMAGE))
                if (IconObject* icon = model().icon(st->icon))
                    SetWindowPos(h, nullptr, 0, 0, icon->width, icon->height,
                                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            return reinterpret_cast<LRESULT>(old);
        }
        case STM_GETICON:
            return reinterpret_cast<LRESULT>(st->icon);
        case WM_LBUTTONUP:
            if (w->style & SS_NOTIFY) notifyParent(*w, STN_CLICKED);
            return 0;
        case WM_SETTEXT:
            // The static paints its new text over whatever was drawn on it.
            w->painted = false;
            return DefWindowProc(h, msg, wp, lp);
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        default:
            return DefWindowProc(h, msg, wp, lp);
    }
}

// The selection is a pair of byte offsets into the text, anchor and caret; they are equal when
// nothing is selected, and the caret may lie before the anchor. Typing and deleting read it
// through selection(), which clamps and orders the two, then change the text, collapse the
// selection and finish with editChanged.
LRESULT editProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = model().window(h);
    auto* st = w ? std::get_if<EditState>(&w->control) : nullptr;
    if (!st) return DefWindowProc(h, msg, wp, lp);
    // An offset left beyond the end of a shortened text would make the erase and replace calls
    // below throw.
    auto clampCaret = [&] {
        st->caret = std::clamp(st->caret, 0, static_cast<int>(w->text.size()));
        st->anchor = std::clamp(st->anchor, 0, static_cast<int>(w->text.size()));
    };
    auto selection = [&] {
        clampCaret();
        return std::pair<int, int>(std::min(st->anchor, st->caret),
                                   std::max(st->anchor, st->caret));
    };
    switch (msg) {
        case WM_SETTEXT:
            DefWindowProc(h, msg, wp, lp);
            st->caret = st->anchor = static_cast<int>(w->text.size());
            st->modified = false;
            // A single-line edit reports a text set by the program too, as on Windows.
            if (!(w->style & ES_MULTILINE)) editChanged(*w);
            // editChanged has set the modified flag, but a text set by the program does not count
            // as the user's change, so the flag is cleared again. The lookup is repeated because
            // the parent's handlers have run and may have destroyed the edit.
            if (Window* again = model().window(h))
                if (auto* s2 = std::get_if<EditState>(&again->control)) s2->modified = false;
            return TRUE;
        case EM_LIMITTEXT:
            st->limit = wp ? static_cast<int>(wp) : 30000;
            return 0;
        case EM_GETLIMITTEXT:
            return st->limit;
        case EM_SETSEL: {
            const int len = static_cast<int>(w->text.size());
            int a = static_cast<int>(static_cast<intptr_t>(wp));
            int b = static_cast<int>(lp);
            // A negative start only drops the selection at the caret. Otherwise a negative or too
            // large end means the end of the text: with 10 characters, 0 and -1 select everything
            // from 0 to 10.
            if (a < 0) {
                st->anchor = st->caret;
                return 0;
            }
            if (b < 0 || b > len) b = len;
            st->anchor = std::min(a, len);
            st->caret = b;
            return 0;
        }
        case EM_GETSEL: {
            auto [a, b] = selection();
            // The pointers receive the full offsets, while the returned pair has 16 bits for each;
            // a text longer than 65535 bytes needs the pointers.
            if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(a);
            if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(b);
            return MAKELONG(static_cast<WORD>(a), static_cast<WORD>(b));
        }
        case EM_GETMODIFY:
            return st->modified ? TRUE : FALSE;
        case EM_SETMODIFY:
            st->modified = wp != 0;
            return 0;
        case EM_SETREADONLY:
            if (wp)
                w->style |= ES_READONLY;
            else
                w->style &= ~ES_READONLY;
            return TRUE;
        case WM_CHAR: {
            if (w->style & ES_READONLY) {
                MessageBeep(0xFFFFFFFF);
                return 0;
            }
            auto [a, b] = selection();
            auto ch = static_cast<unsigned char>(wp);
            if (ch == 0x08) {
                // Without a selection, backspace first widens the empty range to the left. In
                // "abcd" with the caret at 2, a becomes 1, "b" is erased and the caret ends at 1.
                // At offset 0 nothing is left to erase and no notice is sent.
                if (a == b && a > 0) --a;
                if (a == b) return 0;
                w->text.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
                st->caret = st->anchor = a;
                editChanged(*w);
                return 0;
            }
            // Keeps the characters produced by keys such as Escape or Tab out of the text.
            if (ch < 0x20 || ch == 0x7F) return 0;
            if ((w->style & ES_NUMBER) && (ch < '0' || ch > '9')) {
                MessageBeep(0xFFFFFFFF);
                return 0;
            }
            if ((w->style & ES_UPPERCASE) && ch >= 'a' && ch <= 'z')
                ch = static_cast<unsigned char>(ch - 32);
            if ((w->style & ES_LOWERCASE) && ch >= 'A' && ch <= 'Z')
                ch = static_cast<unsigned char>(ch + 32);
            // The selected characters count as gone, since the new one replaces them. With a limit
            // of 5 and 5 characters, 2 of them selected, 5 - 2 + 1 = 4 fits; with none selected 6
            // is too many.
            if (static_cast<int>(w->text.size()) - (b - a) + 1 > st->limit) {
                notifyParent(*w, EN_MAXTEXT);
                return 0;
            }
            // With a equal to b nothing is removed and this is a plain insertion at the caret.
            w->text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), 1,
                            static_cast<char>(ch));
            st->caret = st->anchor = a + 1;
            editChanged(*w);
            return 0;
        }
        case WM_KEYDOWN: {
            auto [a, b] = selection();
            const int len = static_cast<int>(w->text.size());
            switch (wp) {
                case VK_DELETE:
                    if (w->style & ES_READONLY) return 0;
                    // The mirror of backspace: the empty range is widened to the right, and at the
                    // end of the text nothing happens.
                    if (a == b && b < len) ++b;
                    if (a == b) return 0;
                    w->text.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
                    st->caret = st->anchor = a;
                    editChanged(*w);
                    return 0;
                case VK_LEFT:
                    // With a selection the arrow only drops it, leaving the caret at its left end;
                    // without one the caret moves a single step and stops at 0. The right arrow
                    // does the same towards the end.
                    st->caret = st->anchor = std::max(0, a == b ? a - 1 : a);
                    return 0;
                case VK_RIGHT:
                    st->caret = st->anchor = std::min(len, a == b ? b + 1 : b);
                    return 0;
                case VK_HOME:
                    st->caret = st->anchor = 0;
                    return 0;
                case VK_END:
                    st->caret = st->anchor = len;
                    return 0;
                default:
                    return DefWindowProc(h, msg, wp, lp);
            }
        }
        case WM_LBUTTONDOWN:
            SetFocus(h);
            return 0;
        case WM_SETFOCUS:
            notifyParent(*w, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            notifyParent(*w, EN_KILLFOCUS);
            return 0;
        case WM_GETDLGCODE:
            // Asks dialog code to leave characters and arrows to the edit instead of using them to
            // move the focus; a multi-line edit claims the remaining keys as well.
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
                   ((w->style & ES_MULTILINE) ? DLGC_WANTALLKEYS : 0);
        default:
            return DefWindowProc(h, msg, wp, lp);
    }
}

LRESULT progressProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* st = stateOf<RangeState>(h);
    if (!st) return DefWindowProc(h, msg, wp, lp);
    // std::clamp requires its low bound not to exceed the high one. Taking the larger of low and
    // high as the upper bound keeps that true for a reversed range, which then pins the position
    // to low.
    auto clamp = [&] { st->pos = std::clamp(st->pos, st->low, std::max(st->low, st->high)); };
    switch (msg) {
        case PBM_SETRANGE: {
            // The former range is answered in the packed form, so ends set through PBM_SETRANGE32
            // lose all but their low 16 bits here.
            const LRESULT old = MAKELONG(static_cast<WORD>(st->low), static_cast<WORD>(st->high));
            st->low = LOWORD(static_cast<uintptr_t>(lp));
            st->high = HIWORD(static_cast<uintptr_t>(lp));
            // A narrower range can leave the old position outside, so it is pulled in at once.
            clamp();
            return old;
        }
        case PBM_SETRANGE32: {
            const LRESULT old = MAKELONG(static_cast<WORD>(st->low), static_cast<WORD>(st->high));
            st->low = static_cast<int>(static_cast<intptr_t>(wp));
            st->high = static_cast<int>(lp);
            clamp();
            return old;
        }
        case PBM_SETPOS: {
            const int old = st->pos;
            st->pos = static_cast<int>(static_cast<intptr_t>(wp));
            clamp();
            return old;
        }
        case PBM_DELTAPOS: {
            const int old = st->pos;
            st->pos += static_cast<int>(static_cast<intptr_t>(wp));
            clamp();
            return old;
        }
        case PBM_SETSTEP: {
            const int old = st->step;
            st->step = static_cast<int>(static_cast<intptr_t>(wp));
            return old;
        }
        case PBM_STEPIT: {
            const int old = st->pos;
            st->pos += st->step;
            // The excess over the high end is carried on from the low end: with 0 to 100, position
            // 95 and step 10, 105 becomes 5. The clamp after it catches a step longer than the
            // range and a negative step below low.
            if (st->pos > st->high)
                st->pos = st->low + (st->pos - st->high);  // wraps, as on Windows
            clamp();
            return old;
        }
        case PBM_GETPOS:
            return st->pos;
        default:
            return DefWindowProc(h, msg, wp, lp);
    }
}

// Uses the same RangeState as the progress bar. The position changes through SBM_SETPOS, or when a
// new range forces it inside; both are requests from the program.
LRESULT scrollBarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = model().window(h);
    auto* st = w ? std::get_if<RangeState>(&w->control) : nullptr;
    if (!st) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
        case SBM_SETRANGE:
            st->low = static_cast<int>(static_cast<intptr_t>(wp));
            st->high = static_cast<int>(lp);
            st->pos = std::clamp(st->pos, st->low, std::max(st->low, st->high));
            return TRUE;
        case SBM_GETRANGE:
            if (wp) *reinterpret_cast<int*>(wp) = st->low;
            if (lp) *reinterpret_cast<int*>(lp) = st->high;
            return 0;
        case SBM_SETPOS: {
            const int old = st->pos;
            st->pos = std::clamp(static_cast<int>(static_cast<intptr_t>(wp)), st->low,
                                 std::max(st->low, st->high));
            return old;
        }
        case SBM_GETPOS:
            return st->pos;
        case UIM_SCROLL: {
            // The bar does not move itself: its owner answers WM_VSCROLL.
            const UINT to = (w->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
            // The scroll code and the position are packed into wParam as WM_VSCROLL carries them,
            // and the bar's handle in lParam tells the owner which bar was used. Unless the owner
            // answers with SBM_SETPOS, the position stays where it was.
            if (w->parent)
                SendMessage(w->parent, to, MAKEWPARAM(static_cast<WORD>(wp), static_cast<WORD>(lp)),
                            reinterpret_cast<LPARAM>(h));
            return 0;
        }
        default:
            return DefWindowProc(h, msg, wp, lp);
    }
}

// The current tab changes in two ways: TCM_SETCURSEL stores the index quietly for the program,
// while UIM_TABPICK stands for the user's choice and first asks, then tells, the parent. The arrow
// keys take the second way.
LRESULT tabProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = model().window(h);
    auto* st = w ? std::get_if<TabState>(&w->control) : nullptr;
    if (!st) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
        case TCM_GETITEMCOUNT:
            return static_cast<LRESULT>(st->items.size());
        case TCM_GETCURSEL:
            return st->current;
        case TCM_SETCURSEL: {
            const int old = st->current;
            const int i = static_cast<int>(wp);
            if (i < 0 || i >= static_cast<int>(st->items.size())) return -1;
            st->current = i;
            return old;
        }
        case WM_KEYDOWN:
            // The arrows choose the tab beside the chosen one, as a click on it would.
            if (wp == VK_LEFT || wp == VK_RIGHT)
                return SendMessage(h, UIM_TABPICK,
                                   static_cast<WPARAM>(st->current + (wp == VK_LEFT ? -1 : 1)), 0);
            return DefWindowProc(h, msg, wp, lp);
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case UIM_TABPICK: {
            const int i = static_cast<int>(wp);
            // Also stops the arrow keys at both ends: left from tab 0 asks for -1, right from the
            // last tab asks for the item count, and both are refused. Picking the current tab
            // sends no notice.
            if (i < 0 || i >= static_cast<int>(st->items.size()) || i == st->current) return 0;
            NMHDR hdr;
            hdr.code = TCN_SELCHANGING;
            if (sendNotify(h, hdr)) return 0;
            // Looked up again because the handler of TCN_SELCHANGING may have destroyed the
            // control. The index is stored before TCN_SELCHANGE goes out, so a parent that then
            // asks TCM_GETCURSEL gets the new tab.
            if (auto* again = stateOf<TabState>(h)) again->current = i;
            NMHDR done;
            done.code = TCN_SELCHANGE;
            sendNotify(h, done);
            return 0;
        }
        default:
            return DefWindowProc(h, msg, wp, lp);
    }
}

}  // namespace ui

namespace win32 {

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    if (bar != SB_CTL) return 0;
    // The position is cast back to int by scrollBarProc, so a negative one survives the trip
    // through wParam. The answer is the position before the call, not the clamped new one.
    return static_cast<int>(SendMessage(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
}

int GetScrollPos(HWND hwnd, int bar) {
    // The 0 given for other bars looks the same as a real position of 0.
    return bar == SB_CTL ? static_cast<int>(SendMessage(hwnd, SBM_GETPOS, 0, 0)) : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int low, int high, BOOL) {
    if (bar != SB_CTL) return FALSE;
    // Low travels in wParam and high in lParam, and the bar pulls its position into the new range
    // before it answers TRUE.
    return static_cast<BOOL>(SendMessage(hwnd, SBM_SETRANGE, static_cast<WPARAM>(low), high));
}

}  // namespace win32
