// The list view in report view (columns, items with sub-items, item data,
// selection and focus, image lists) and its notifications.
#include <algorithm>
#include <cstring>

#include "platform/ui/model.h"

namespace ui {

namespace {

// Looks the window up again on each call and gives null when it is gone or holds another kind of
// control. Code that has sent a notification should call this again instead of keeping the earlier
// pointer, since the receiver may have destroyed the window.
ListViewState* lvState(HWND h) {
    Window* w = model().window(h);
    return w ? std::get_if<ListViewState>(&w->control) : nullptr;
}

// Copies at most size - 1 characters and adds the terminator, so "Hello" into a buffer of 4
// becomes "Hel". A null buffer or a size of zero or less leaves the output untouched.
void copyOut(const std::string& s, char* out, int size) {
    if (!out || size <= 0) return;
    const int n = std::min<int>(static_cast<int>(s.size()), size - 1);
    std::memcpy(out, s.data(), n);
    out[n] = 0;
}

// Rows store only as many texts as have been set, so writing sub-item 3 of a row with one text
// grows it to four, the gap filled with empty strings. Callers must reject a negative sub first;
// the reference lasts until the row's texts are resized again.
std::string& textSlot(ListViewState::Item& item, int sub) {
    if (item.texts.size() <= static_cast<size_t>(sub)) item.texts.resize(sub + 1);
    return item.texts[sub];
}

void notifyChanged(HWND h, int item, UINT oldState, UINT newState, LPARAM data) {
    NMLISTVIEW nm;
    nm.hdr.code = LVN_ITEMCHANGED;
    nm.iItem = item;
    nm.uOldState = oldState;
    nm.uNewState = newState;
    nm.uChanged = LVIF_STATE;
    nm.lParam = data;
    sendNotify(h, nm.hdr);
}

// A user's click on item i (-1: below the items): one selected and focused
// item, each change reported.
void userSelect(HWND h, int i) {
    // Works in two passes: all states are updated first, then reported, so a receiver that queries
    // the list during the first notification already sees the final selection.
    ListViewState* st = lvState(h);
    if (!st) return;
    std::vector<std::pair<int, UINT>> changes;
    for (int k = 0; k < static_cast<int>(st->items.size()); ++k) {
        auto& item = st->items[k];
        const UINT old = item.state;
        UINT now = old & ~(LVIS_SELECTED | LVIS_FOCUSED);
        if (k == i) now |= LVIS_SELECTED | LVIS_FOCUSED;
        // A click below the items clears the selection but leaves the focus where it was.
        if (i < 0) now |= old & LVIS_FOCUSED;
        // Only items whose bits differ are recorded. With item 0 selected and focused, a click on
        // item 2 records 0 and 2; a second click on item 2 records nothing, so no notification
        // goes out.
        if (now != old) {
            item.state = now;
            changes.emplace_back(k, old);
        }
    }
    // The receiver of a notification may delete items or destroy the window, so the state is
    // fetched and the index checked again before each report. The new state sent is the one the
    // item has at that moment, not a saved one.
    for (auto [k, old] : changes) {
        ListViewState* s = lvState(h);
        if (!s || k >= static_cast<int>(s->items.size())) return;
        notifyChanged(h, k, old, s->items[k].state, s->items[k].data);
    }
}

// Turns the y coordinate into a row index, ignoring x, so a click anywhere across the row counts.
// A y of kListHeader + 2 * kListRow gives item 2, provided the list has at least three items.
int itemAt(HWND h, LPARAM lp) {
    ListViewState* st = lvState(h);
    const int y = GET_Y_LPARAM(lp) - kListHeader;
    // The header must be ruled out before the division: integer division rounds toward zero, so a
    // y just above the first row would otherwise come out as item 0.
    if (!st || y < 0) return -1;
    const int i = y / kListRow;
    return i < static_cast<int>(st->items.size()) ? i : -1;
}

// Reports a click or double click even when it hit no item; item is then -1 and lParam keeps its
// default. Any other index must be valid at the time of the call, as it is when it comes straight
// from itemAt.
void sendActivate(HWND h, UINT code, int item) {
    NMITEMACTIVATE nm;
    nm.hdr.code = code;
    nm.iItem = item;
    if (ListViewState* st = lvState(h); st && item >= 0) nm.lParam = st->items[item].data;
    sendNotify(h, nm.hdr);
}

}  // namespace

LRESULT listViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = model().window(h);
    ListViewState* st = w ? std::get_if<ListViewState>(&w->control) : nullptr;
    if (!st) return DefWindowProc(h, msg, wp, lp);
    // st and count describe the list on entry. Cases that call out to other code before touching
    // the items go through helpers that take h and look the state up again.
    const int count = static_cast<int>(st->items.size());
    // The signed cast makes an index of -1, which arrives as a huge unsigned WPARAM, fail the
    // first test.
    auto validItem = [&](WPARAM i) {
        return static_cast<intptr_t>(i) >= 0 && static_cast<int>(i) < count;
    };
    switch (msg) {
        case LVM_INSERTCOLUMNA: {
            auto* c = reinterpret_cast<const LVCOLUMNA*>(lp);
            if (!c) return -1;
            int i = static_cast<int>(static_cast<intptr_t>(wp));
            // An index past the end appends and a negative one inserts at the front, so with 2
            // columns an index of 99 becomes 2. The position really used is returned.
            i = std::clamp(i, 0, static_cast<int>(st->columns.size()));
            ListViewState::Column col;
            if ((c->mask & LVCF_TEXT) && c->pszText) col.text = c->pszText;
            if (c->mask & LVCF_FMT) col.format = c->fmt;
            if (c->mask & LVCF_WIDTH) col.width = c->cx;
            st->columns.insert(st->columns.begin() + i, col);
            w->invalid = true;
            return i;
        }
        case LVM_GETCOLUMNA: {
            auto* c = reinterpret_cast<LVCOLUMNA*>(lp);
            // A negative index wraps to a very large size_t here and fails the range test below.
            const size_t i = wp;
            if (!c || i >= st->columns.size()) return FALSE;
            if (c->mask & LVCF_FMT) c->fmt = st->columns[i].format;
            if (c->mask & LVCF_WIDTH) c->cx = st->columns[i].width;
            if (c->mask & LVCF_TEXT) copyOut(st->columns[i].text, c->pszText, c->cchTextMax);
            return TRUE;
        }
        case LVM_DELETECOLUMN:
            if (wp >= st->columns.size()) return FALSE;
            st->columns.erase(st->columns.begin() + static_cast<long>(wp));
            return TRUE;
        case LVM_INSERTITEMA: {
            auto* it = reinterpret_cast<const LVITEMA*>(lp);
            // Only whole rows can be inserted; texts for further columns are set afterwards
            // through LVM_SETITEMA or LVM_SETITEMTEXTA.
            if (!it || it->iSubItem != 0) return -1;
            // Callers may pass a large index to append: with 3 items, 1000 becomes 3. They should
            // use the returned index, not the one they asked for.
            const int i = std::clamp(it->iItem, 0, count);
            ListViewState::Item item;
            // The first text must exist before the next line assigns to it.
            item.texts.resize(1);
            if ((it->mask & LVIF_TEXT) && it->pszText) item.texts[0] = it->pszText;
            if (it->mask & LVIF_PARAM) item.data = it->lParam;
            if (it->mask & LVIF_IMAGE) item.image = it->iImage;
            if (it->mask & LVIF_STATE) item.state = it->state & it->stateMask;
            st->items.insert(st->items.begin() + i, item);
            w->invalid = true;
            return i;
        }
        case LVM_SETITEMA: {
            auto* it = reinterpret_cast<const LVITEMA*>(lp);
            if (!it || !validItem(static_cast<WPARAM>(it->iItem)) || it->iSubItem < 0) return FALSE;
            auto& item = st->items[it->iItem];
            if ((it->mask & LVIF_TEXT))
                textSlot(item, it->iSubItem) = it->pszText ? it->pszText : "";
            // Data, image and state belong to the row as a whole, so they are taken only when
            // sub-item 0 is addressed. State bits outside stateMask survive: a focused item given
            // LVIS_SELECTED in both state and stateMask ends up focused and selected.
            if (it->iSubItem == 0) {
                if (it->mask & LVIF_PARAM) item.data = it->lParam;
                if (it->mask & LVIF_IMAGE) item.image = it->iImage;
                if (it->mask & LVIF_STATE)
                    item.state = (item.state & ~it->stateMask) | (it->state & it->stateMask);
            }
            w->invalid = true;
            return TRUE;
        }
        case LVM_GETITEMA: {
            auto* it = reinterpret_cast<LVITEMA*>(lp);
            if (!it || !validItem(static_cast<WPARAM>(it->iItem)) || it->iSubItem < 0) return FALSE;
            auto& item = st->items[it->iItem];
            if (it->mask & LVIF_TEXT) {
                // A sub-item that was never set reads as an empty string, and reading does not
                // grow the row.
                const std::string t = static_cast<size_t>(it->iSubItem) < item.texts.size()
                                          ? item.texts[it->iSubItem]
                                          : std::string();
                copyOut(t, it->pszText, it->cchTextMax);
            }
            if (it->mask & LVIF_PARAM) it->lParam = item.data;
            if (it->mask & LVIF_IMAGE) it->iImage = item.image;
            if (it->mask & LVIF_STATE) it->state = item.state & it->stateMask;
            return TRUE;
        }
        // The row comes from wp here, and iItem in the structure is ignored; LVM_SETITEMA takes it
        // from iItem instead.
        case LVM_SETITEMTEXTA: {
            auto* it = reinterpret_cast<const LVITEMA*>(lp);
            if (!it || !validItem(wp) || it->iSubItem < 0) return FALSE;
            textSlot(st->items[wp], it->iSubItem) = it->pszText ? it->pszText : "";
            w->invalid = true;
            return TRUE;
        }
        case LVM_GETITEMTEXTA: {
            auto* it = reinterpret_cast<LVITEMA*>(lp);
            if (!it || !validItem(wp) || it->iSubItem < 0) return 0;
            const auto& texts = st->items[wp].texts;
            const std::string t = static_cast<size_t>(it->iSubItem) < texts.size()
                                      ? texts[it->iSubItem]
                                      : std::string();
            copyOut(t, it->pszText, it->cchTextMax);
            // Returns the number of characters copied, without the terminator: "Hello" with
            // cchTextMax 4 gives min(5, 3) = 3.
            return static_cast<LRESULT>(
                std::min<size_t>(t.size(), it->cchTextMax > 0 ? it->cchTextMax - 1 : 0));
        }
        case LVM_DELETEITEM:
            if (!validItem(wp)) return FALSE;
            st->items.erase(st->items.begin() + static_cast<long>(wp));
            w->invalid = true;
            return TRUE;
        case LVM_DELETEALLITEMS:
            st->items.clear();
            w->invalid = true;
            return TRUE;
        case LVM_GETITEMCOUNT:
            return count;
        case LVM_GETNEXTITEM: {
            const int start = static_cast<int>(static_cast<intptr_t>(wp));
            const UINT flags = static_cast<UINT>(lp);
            // The search begins after the start item, and -1 begins at item 0, so feeding each
            // result back in walks all matches until -1 comes back. When both flags are given an
            // item must satisfy both; with neither, the next item matches.
            for (int i = start < 0 ? 0 : start + 1; i < count; ++i) {
                const UINT s = st->items[i].state;
                if ((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED)) continue;
                if ((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED)) continue;
                return i;
            }
            return -1;
        }
        case LVM_SETITEMSTATE: {
            auto* it = reinterpret_cast<const LVITEMA*>(lp);
            if (!it) return FALSE;
            // A target of -1 applies the change to every item, while a target past the end is
            // refused.
            const int target = static_cast<int>(static_cast<intptr_t>(wp));
            if (target >= count) return FALSE;
            const bool single = (w->style & LVS_SINGLESEL) != 0;
            for (int i = 0; i < count; ++i) {
                auto& s = st->items[i].state;
                if (target < 0 || i == target) {
                    s = (s & ~it->stateMask) | (it->state & it->stateMask);
                } else {
                    // One focused item, and one selected in a single-selection list.
                    if ((it->stateMask & it->state & LVIS_FOCUSED)) s &= ~LVIS_FOCUSED;
                    // Selecting item 2 in a single-selection list deselects the others; in a
                    // multiple-selection list they keep their selection. Clearing a bit on the
                    // target leaves the other items alone, because the bit must be set in state as
                    // well as in stateMask.
                    if (single && (it->stateMask & it->state & LVIS_SELECTED)) s &= ~LVIS_SELECTED;
                }
            }
            w->invalid = true;
            return TRUE;
        }
        case LVM_GETITEMSTATE:
            // lp is the mask of state bits the caller wants; an invalid index reads as no bits
            // set.
            return validItem(wp) ? static_cast<LRESULT>(st->items[wp].state & lp) : 0;
        case LVM_GETSELECTEDCOUNT:
            return std::count_if(st->items.begin(), st->items.end(),
                                 [](const auto& i) { return (i.state & LVIS_SELECTED) != 0; });
        case LVM_ENSUREVISIBLE:
            // itemAt maps rows with no scroll offset, so the request is answered without changing
            // anything.
            return TRUE;
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            const DWORD old = st->exStyle;
            // A mask of zero means all bits are replaced. Otherwise only the masked bits change:
            // style 0x21 with wp 0x20 and lp 0 becomes 0x01, and 0x21 is returned.
            const DWORD mask = wp ? static_cast<DWORD>(wp) : 0xFFFFFFFF;
            st->exStyle = (st->exStyle & ~mask) | (static_cast<DWORD>(lp) & mask);
            return old;
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            return st->exStyle;
        case LVM_SETIMAGELIST: {
            // Any kind other than LVSIL_SMALL lands in the normal slot. The replaced list is
            // handed back, not destroyed, so it remains the caller's to deal with.
            HIMAGELIST& slot = wp == LVSIL_SMALL ? st->small : st->normal;
            HIMAGELIST old = slot;
            slot = reinterpret_cast<HIMAGELIST>(lp);
            return reinterpret_cast<LRESULT>(old);
        }
        case WM_LBUTTONDOWN:
            // Focus moves before the selection changes. Since that can run other code, st is not
            // used afterwards; itemAt and userSelect start again from h.
            SetFocus(h);
            userSelect(h, itemAt(h, lp));
            return 0;
        case WM_LBUTTONUP:
            sendActivate(h, NM_CLICK, itemAt(h, lp));
            return 0;
        case WM_LBUTTONDBLCLK:
            sendActivate(h, NM_DBLCLK, itemAt(h, lp));
            return 0;
        case WM_KEYDOWN:
            if (wp == VK_DOWN || wp == VK_UP) {
                const int cur = ListView_GetNextItem(h, -1, LVNI_FOCUSED);
                // Without a focused item either arrow goes to item 0. Otherwise the move stops at
                // the ends: in a list of 3, Down on item 2 gives clamp(3, 0, 2) = 2.
                const int next =
                    std::clamp(cur < 0 ? 0 : cur + (wp == VK_DOWN ? 1 : -1), 0, count - 1);
                if (count > 0) userSelect(h, next);
                return 0;
            }
            if (wp == VK_RETURN) {
                NMHDR hdr;
                hdr.code = NM_RETURN;
                sendNotify(h, hdr);
                return 0;
            }
            return DefWindowProc(h, msg, wp, lp);
        case WM_SETFOCUS: {
            NMHDR hdr;
            hdr.code = NM_SETFOCUS;
            sendNotify(h, hdr);
            return 0;
        }
        case WM_KILLFOCUS: {
            NMHDR hdr;
            hdr.code = NM_KILLFOCUS;
            sendNotify(h, hdr);
            return 0;
        }
        case WM_GETDLGCODE:
            // Tells a dialog to leave arrow keys and characters to the list instead of using them
            // to move between controls.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        default:
            return DefWindowProc(h, msg, wp, lp);
    }
}

}  // namespace ui

namespace win32 {

using ui::model;

void ListView_SetItemText(HWND lv, int item, int subItem, const char* text) {
    LVITEMA it;
    it.iSubItem = subItem;
    // The cast only satisfies the structure's type: the handler reads the text through a const
    // LVITEMA and copies it into the row.
    it.pszText = const_cast<char*>(text);
    SendMessage(lv, LVM_SETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it));
}

void ListView_GetItemText(HWND lv, int item, int subItem, char* buffer, int size) {
    LVITEMA it;
    it.iSubItem = subItem;
    it.pszText = buffer;
    it.cchTextMax = size;
    // Emptied first, so the caller gets an empty string and not old contents when the item index
    // is invalid.
    if (buffer && size > 0) buffer[0] = 0;
    SendMessage(lv, LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it));
}

// An item of -1 applies the state to all items, as the handler treats a negative target that way.
void ListView_SetItemState(HWND lv, int item, UINT state, UINT mask) {
    LVITEMA it;
    it.state = state;
    it.stateMask = mask;
    SendMessage(lv, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it));
}

HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int) {
    auto& m = model();
    // Each side must be 1 to 256 pixels; the flags and the initial and growth counts are accepted
    // but have no effect.
    if (cx <= 0 || cy <= 0 || cx > 256 || cy > 256) return nullptr;
    const uint32_t t = m.newToken();
    m.imageLists[t] = ui::ImageList{cx, cy, {}};
    return ui::toHandle<HIMAGELIST>(t);
}

BOOL ImageList_Destroy(HIMAGELIST list) {
    auto& m = model();
    auto it = m.imageLists.find(ui::tokenOf(list));
    if (it == m.imageLists.end()) return FALSE;
    // The list owns its icons, since ImageList_ReplaceIcon stores copies, so they go with it.
    // Destroying the same handle again finds no entry and returns FALSE.
    for (HICON i : it->second.icons) DestroyIcon(i);
    m.imageLists.erase(it);
    return TRUE;
}

namespace {
HICON copyIcon(HICON icon, int cx, int cy) {
    return static_cast<HICON>(ui::scaledIconCopy(icon, cx, cy));
}
}  // namespace

// Stores a copy scaled to the list's size, so the caller keeps ownership of icon. A negative index
// appends and returns the new position; a valid one replaces in place, leaving other indexes
// unchanged. Failure gives -1.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
    auto& m = model();
    auto it = m.imageLists.find(ui::tokenOf(list));
    if (it == m.imageLists.end() || !m.icon(icon)) return -1;
    HICON copy = copyIcon(icon, it->second.width, it->second.height);
    if (!copy) return -1;
    auto& icons = it->second.icons;
    if (index < 0) {
        icons.push_back(copy);
        return static_cast<int>(icons.size()) - 1;
    }
    if (index >= static_cast<int>(icons.size())) {
        // The copy has no owner yet, so it must be released before this early return.
        DestroyIcon(copy);
        return -1;
    }
    DestroyIcon(icons[index]);
    icons[index] = copy;
    return index;
}

int ImageList_AddIcon(HIMAGELIST list, HICON icon) {
    return ImageList_ReplaceIcon(list, -1, icon);
}

int ImageList_GetImageCount(HIMAGELIST list) {
    auto& m = model();
    auto it = m.imageLists.find(ui::tokenOf(list));
    return it == m.imageLists.end() ? 0 : static_cast<int>(it->second.icons.size());
}

}  // namespace win32
