// Combo boxes and list boxes: items with data, the selection, sorted insert,
// and the notifications a user's choice sends (a program's sends none).
#include <algorithm>
#include <cstring>

#include "platform/ui/model.h"

namespace ui {

namespace {

// Runs combo and list boxes on a vector of items plus the index of the current one. Each window
// procedure looks up its window's state and offers the message to itemMessage, which does the item
// work both kinds share; what that declines goes to the procedure's own switch. User choices pass
// through a select step that tells the parent, while selection messages from the program change
// the state quietly. A notification can run code that destroys the window, so the combo code looks
// the window and its state up again before it uses them after one.
int compareNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           compareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

// Shared by both kinds: the item operations that behave alike.
int addItem(std::vector<ListItem>& items, const char* text, bool sorted) {
    ListItem item{text ? text : "", 0};
    if (!sorted) {
        items.push_back(item);
        return static_cast<int>(items.size()) - 1;
    }
    // The search finds the first item greater than the new one, so equal texts keep their order of
    // arrival. It relies on the items already being in compareNoCase order. Adding "bee" to "Ant",
    // "Bee", "Cat" gives index 2.
    auto it = std::upper_bound(
        items.begin(), items.end(), item,
        [](const ListItem& a, const ListItem& b) { return compareNoCase(a.text, b.text) < 0; });
    // The index has to be taken before the insert, because inserting into the vector invalidates
    // the iterator.
    const int i = static_cast<int>(it - items.begin());
    items.insert(it, item);
    return i;
}

int insertItem(std::vector<ListItem>& items, int index, const char* text) {
    // A negative index, or one beyond the size, becomes an append. The sort order is not
    // consulted, so the text goes where the caller asks even in a sorted box.
    if (index < 0 || index > static_cast<int>(items.size())) index = static_cast<int>(items.size());
    items.insert(items.begin() + index, ListItem{text ? text : "", 0});
    return index;
}

bool valid(const std::vector<ListItem>& items, WPARAM i) {
    return static_cast<intptr_t>(i) >= 0 && static_cast<size_t>(i) < items.size();
}

// Searches in a circle, beginning after start and ending with start itself, so repeated searches
// step through the matches. With 4 items and start 2, from is 3 and the order is 3, 0, 1, 2. A
// negative start begins at item 0. An empty list never enters the loop, so % n cannot divide by
// zero. Null text or no match gives -1.
int findItem(const std::vector<ListItem>& items, WPARAM start, const char* text, bool exact) {
    if (!text) return -1;
    const std::string t(text);
    const int n = static_cast<int>(items.size());
    const int from = static_cast<intptr_t>(start) < 0 ? 0 : static_cast<int>(start) + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (from + k) % n;
        const bool hit =
            exact ? compareNoCase(items[i].text, t) == 0 : startsWithNoCase(items[i].text, t);
        if (hit) return i;
    }
    return -1;
}

// The buffer at out must hold the text and its terminator: for "Red" four bytes are written and 3
// is returned. A null out only yields the length; a bad index yields -1 and writes nothing.
LRESULT copyItemText(const std::vector<ListItem>& items, WPARAM i, LPARAM out) {
    if (!valid(items, i)) return -1;
    const std::string& t = items[i].text;
    if (out) {
        std::memcpy(reinterpret_cast<char*>(out), t.c_str(), t.size() + 1);
    }
    return static_cast<LRESULT>(t.size());
}

// Item operations common to combo and list boxes; answers -2 when msg is
// not one of them.
LRESULT itemMessage(std::vector<ListItem>& items, int& current, bool sorted, UINT msg, WPARAM wp,
                    LPARAM lp, bool combo) {
    const UINT add = combo ? CB_ADDSTRING : LB_ADDSTRING;
    const UINT ins = combo ? CB_INSERTSTRING : LB_INSERTSTRING;
    const UINT del = combo ? CB_DELETESTRING : LB_DELETESTRING;
    const UINT count = combo ? CB_GETCOUNT : LB_GETCOUNT;
    const UINT getData = combo ? CB_GETITEMDATA : LB_GETITEMDATA;
    const UINT setData = combo ? CB_SETITEMDATA : LB_SETITEMDATA;
    const UINT getText = combo ? CB_GETLBTEXT : LB_GETTEXT;
    const UINT getLen = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
    const UINT find = combo ? CB_FINDSTRING : LB_FINDSTRING;
    const UINT findExact = combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT;
    const UINT getSel = combo ? CB_GETCURSEL : LB_GETCURSEL;
    if (msg == add) {
        const int i = addItem(items, reinterpret_cast<const char*>(lp), sorted);
        // The selection follows its item, not its position: with current 2, a sorted add at index
        // 1 pushes the selected item to 3. An unsorted add goes to the end and moves nothing.
        if (current >= i && current >= 0 && sorted) ++current;
        return i;
    }
    if (msg == ins) {
        const int i = insertItem(items, static_cast<int>(static_cast<intptr_t>(wp)),
                                 reinterpret_cast<const char*>(lp));
        if (current >= i && current >= 0) ++current;
        return i;
    }
    if (msg == del) {
        if (!valid(items, wp)) return -1;
        items.erase(items.begin() + static_cast<long>(wp));
        const int i = static_cast<int>(wp);
        // Deleting the selected item leaves nothing selected. Deleting an earlier one moves the
        // index down, so current 3 becomes 2 after item 0 goes.
        if (current == i)
            current = -1;
        else if (current > i)
            --current;
        return static_cast<LRESULT>(items.size());
    }
    if (msg == count) return static_cast<LRESULT>(items.size());
    if (msg == getData) return valid(items, wp) ? items[wp].data : -1;
    if (msg == setData) {
        if (!valid(items, wp)) return -1;
        items[wp].data = lp;
        return 0;
    }
    if (msg == getText) return copyItemText(items, wp, lp);
    if (msg == getLen) return valid(items, wp) ? static_cast<LRESULT>(items[wp].text.size()) : -1;
    if (msg == find) return findItem(items, wp, reinterpret_cast<const char*>(lp), false);
    if (msg == findExact) return findItem(items, wp, reinterpret_cast<const char*>(lp), true);
    if (msg == getSel) return current;
    return -2;
}

// Keeps the shown text in step with the selection; an index outside the list, such as -1, empties
// it. It sends no notification, so the program's messages and the user's path can share it.
void comboSetCurrent(Window& w, ComboState& st, int i) {
    st.current = i;
    w.text = i >= 0 && i < static_cast<int>(st.items.size()) ? st.items[i].text : std::string();
    w.invalid = true;
}

bool editable(const Window& w) {
    return (w.style & CBS_TYPEMASK) != CBS_DROPDOWNLIST;
}

// ok decides whether the parent hears CBN_SELENDOK or CBN_SELENDCANCEL; CBN_CLOSEUP follows either
// way if the window survives. A list that is not dropped returns at once, so callers need not
// check.
void comboCloseUp(HWND h, bool ok) {
    Window* w = model().window(h);
    auto* st = w ? std::get_if<ComboState>(&w->control) : nullptr;
    if (!st || !st->dropped) return;
    notifyParent(*w, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if ((w = model().window(h)) == nullptr) return;
    if ((st = std::get_if<ComboState>(&w->control)) == nullptr) return;
    st->dropped = false;
    notifyParent(*w, CBN_CLOSEUP);
}

// The user changed the selection to i (from the list or with the keys).
void comboUserSelect(HWND h, int i, bool endOk) {
    Window* w = model().window(h);
    auto* st = w ? std::get_if<ComboState>(&w->control) : nullptr;
    if (!st || i < 0 || i >= static_cast<int>(st->items.size())) return;
    // Compared before comboSetCurrent overwrites current. Picking the selected item again sends no
    // CBN_SELCHANGE but can still end the selection.
    const bool changed = i != st->current;
    comboSetCurrent(*w, *st, i);
    // Sent after the new index and text are stored, so a parent that reads them in its handler
    // gets the new choice.
    if (changed) notifyParent(*w, CBN_SELCHANGE);
    if (!endOk) return;
    w = model().window(h);
    st = w ? std::get_if<ComboState>(&w->control) : nullptr;
    if (!st) return;
    // An open list closes through comboCloseUp, which sends CBN_SELENDOK itself; sending it here
    // too would notify twice. Picking item 2 over item 0 in an open list sends CBN_SELCHANGE,
    // CBN_SELENDOK, CBN_CLOSEUP.
    if (st->dropped)
        comboCloseUp(h, true);
    else
        notifyParent(*w, CBN_SELENDOK);
}

}  // namespace

LRESULT comboProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = model().window(h);
    auto* st = w ? std::get_if<ComboState>(&w->control) : nullptr;
    if (!st) return DefWindowProc(h, msg, wp, lp);
    const LRESULT r =
        itemMessage(st->items, st->current, (w->style & CBS_SORT) != 0, msg, wp, lp, true);
    if (r != -2) {
        // A drop-down list shows the selected item's text, so the text goes when that item is
        // deleted; an editable box keeps what was typed.
        if (msg == CB_DELETESTRING && st->current < 0 && !editable(*w)) w->text.clear();
        return r;
    }
    switch (msg) {
        case CB_RESETCONTENT:
            st->items.clear();
            st->current = -1;
            if (!editable(*w)) w->text.clear();
            w->invalid = true;
            return 0;
        case CB_SETCURSEL: {
            const int i = static_cast<int>(static_cast<intptr_t>(wp));
            if (i < 0 || i >= static_cast<int>(st->items.size())) {
                comboSetCurrent(*w, *st, -1);
                return CB_ERR;
            }
            comboSetCurrent(*w, *st, i);
            return i;
        }
        case CB_SELECTSTRING: {
            const int i = findItem(st->items, wp, reinterpret_cast<const char*>(lp), false);
            if (i >= 0) comboSetCurrent(*w, *st, i);
            return i;
        }
        case CB_SHOWDROPDOWN:
            if (wp && !st->dropped) {
                st->dropped = true;
                notifyParent(*w, CBN_DROPDOWN);
            } else if (!wp && st->dropped) {
                st->dropped = false;
                notifyParent(*w, CBN_CLOSEUP);
            }
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return st->dropped ? TRUE : FALSE;
        case CB_LIMITTEXT:
            return TRUE;
        case WM_SETTEXT: {
            const char* text = lp ? reinterpret_cast<const char*>(lp) : "";
            if (editable(*w)) {
                w->text = text;
                w->invalid = true;
                return TRUE;
            }
            // Without an edit field the text must be that of an item. The start of -1 makes the
            // search begin at item 0, and the whole text must match, ignoring case. No match
            // leaves the selection as it was.
            const int i = findItem(st->items, static_cast<WPARAM>(-1), text, true);
            if (i < 0) return CB_ERR;
            comboSetCurrent(*w, *st, i);
            return TRUE;
        }
        case WM_LBUTTONDOWN:
            SetFocus(h);
            // Moving the focus can run handlers that destroy this window, so both pointers are
            // fetched again.
            if ((w = model().window(h)) == nullptr) return 0;
            if ((st = std::get_if<ComboState>(&w->control)) == nullptr) return 0;
            if (st->dropped) {
                comboCloseUp(h, false);
            } else {
                st->dropped = true;
                notifyParent(*w, CBN_DROPDOWN);
            }
            return 0;
        case UIM_COMBOPICK:
            comboUserSelect(h, static_cast<int>(wp), true);
            return 0;
        case UIM_COMBOCANCEL:
            comboCloseUp(h, false);
            return 0;
        case WM_KEYDOWN:
            switch (wp) {
                case VK_DOWN:
                case VK_UP: {
                    int i = st->current + (wp == VK_DOWN ? 1 : -1);
                    // With nothing selected, either arrow picks the first item. Otherwise a step
                    // past either end is dropped, so the selection does not wrap.
                    if (st->current < 0) i = 0;
                    if (i < 0 || i >= static_cast<int>(st->items.size())) return 0;
                    // Arrows in a dropped list move the selection without ending it.
                    comboUserSelect(h, i, !st->dropped);
                    return 0;
                }
                case VK_F4:
                    if (st->dropped) {
                        comboCloseUp(h, true);
                    } else {
                        st->dropped = true;
                        notifyParent(*w, CBN_DROPDOWN);
                    }
                    return 0;
                case VK_RETURN:
                    comboCloseUp(h, true);
                    return 0;
                case VK_ESCAPE:
                    comboCloseUp(h, false);
                    return 0;
                default:
                    return DefWindowProc(h, msg, wp, lp);
            }
        case WM_CHAR: {
            const auto ch = static_cast<unsigned char>(wp);
            if (editable(*w)) {
                if (ch == 0x08) {
                    if (w->text.empty()) return 0;
                    w->text.pop_back();
                } else if (ch >= 0x20 && ch != 0x7F) {
                    w->text.push_back(static_cast<char>(ch));
                } else {
                    return 0;
                }
                w->invalid = true;
                notifyParent(*w, CBN_EDITUPDATE);
                if (Window* again = model().window(h)) notifyParent(*again, CBN_EDITCHANGE);
                return 0;
            }
            if (ch < 0x20) return 0;
            // Starting after the current item makes a repeated letter cycle: with "Red", "Rose",
            // "Blue" and Red selected, r picks Rose and the next r wraps round to Red.
            const int i = findItem(st->items, static_cast<WPARAM>(st->current),
                                   std::string(1, static_cast<char>(ch)).c_str(), false);
            if (i >= 0) comboUserSelect(h, i, !st->dropped);
            return 0;
        }
        case WM_SETFOCUS:
            notifyParent(*w, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            // Losing the focus cancels an open list, so its closing notifications reach the parent
            // before CBN_KILLFOCUS.
            comboCloseUp(h, false);
            if (Window* again = model().window(h)) notifyParent(*again, CBN_KILLFOCUS);
            return 0;
        case WM_GETDLGCODE:
            // While the list is open the box asks for all keys, so that Enter and Escape close the
            // list instead of working the dialog's buttons.
            return DLGC_WANTARROWS | DLGC_WANTCHARS | (st->dropped ? DLGC_WANTALLKEYS : 0);
        default:
            return DefWindowProc(h, msg, wp, lp);
    }
}

LRESULT listBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = model().window(h);
    auto* st = w ? std::get_if<ListBoxState>(&w->control) : nullptr;
    if (!st) return DefWindowProc(h, msg, wp, lp);
    const LRESULT r =
        itemMessage(st->items, st->current, (w->style & LBS_SORT) != 0, msg, wp, lp, false);
    if (r != -2) return r;
    constexpr int kItemHeight = kListBoxRow;
    // An arrow past either end or a click below the last item gives an index out of range and
    // changes nothing. The parent hears LBN_SELCHANGE only when the index really changed and the
    // box has LBS_NOTIFY.
    auto userSelect = [&](int i) {
        if (i < 0 || i >= static_cast<int>(st->items.size())) return;
        const bool changed = i != st->current;
        st->current = i;
        w->invalid = true;
        if (changed && (w->style & LBS_NOTIFY)) notifyParent(*w, LBN_SELCHANGE);
    };
    switch (msg) {
        case LB_RESETCONTENT:
            st->items.clear();
            st->current = -1;
            w->invalid = true;
            return 0;
        case LB_SETCURSEL: {
            const int i = static_cast<int>(static_cast<intptr_t>(wp));
            if (i < 0 || i >= static_cast<int>(st->items.size())) {
                st->current = -1;
                return i < 0 ? 0 : LB_ERR;
            }
            st->current = i;
            w->invalid = true;
            return i;
        }
        case WM_LBUTTONDOWN:
            SetFocus(h);
            userSelect(GET_Y_LPARAM(lp) / kItemHeight);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (w->style & LBS_NOTIFY) notifyParent(*w, LBN_DBLCLK);
            return 0;
        case WM_KEYDOWN:
            if (wp == VK_DOWN || wp == VK_UP) {
                userSelect(st->current < 0 ? 0 : st->current + (wp == VK_DOWN ? 1 : -1));
                return 0;
            }
            return DefWindowProc(h, msg, wp, lp);
        case WM_SETFOCUS:
            if (w->style & LBS_NOTIFY) notifyParent(*w, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            if (w->style & LBS_NOTIFY) notifyParent(*w, LBN_KILLFOCUS);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        default:
            return DefWindowProc(h, msg, wp, lp);
    }
}

}  // namespace ui
