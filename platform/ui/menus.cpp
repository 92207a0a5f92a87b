// Menus: bars and popups built from templates or by the program, every
// operation by position and by command, and popup tracking.
#include <algorithm>
#include <cstring>

#include "platform/ui/model.h"

namespace ui {

namespace {

// Keeps menus as lists of items in the model's handle table and offers the Win32 menu calls on top
// of them. A popup item holds the handle of another table entry, so a menu is a tree, and
// destroying a menu destroys the popups below it. Most calls that name an item find it through one
// search, by position or by command, and then edit the found entry in place. Tracking a popup runs
// a modal loop on a tracker window; the choice reaches that window's procedure as a posted
// message, which sets the flag the loop waits for.
struct Found {
    Menu* menu = nullptr;
    size_t index = 0;
};

// By position in this menu, or by command anywhere below it (popups too).
Found locate(HMENU h, UINT item, UINT flags) {
    Menu* m = model().menu(h);
    if (!m) return {};
    if (flags & MF_BYPOSITION) {
        // A position counts in this menu alone; unlike a command, it is never looked for in the
        // popups.
        if (item >= m->items.size()) return {};
        return {m, item};
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (!it.popup && !(it.flags & MF_SEPARATOR) && it.id == item) return {m, i};
    }
    for (size_t i = 0; i < m->items.size(); ++i)
        if (m->items[i].popup)
            if (Found f = locate(m->items[i].popup, item, flags); f.menu) return f;
    return {};
}

// Only state and type bits are stored; MF_BYPOSITION, which says how the caller addressed the
// item, is dropped here. newItem is read as a menu handle with MF_POPUP and as a command id
// otherwise. Popups and separators therefore keep id 0, and a separator's text is ignored.
MenuItem makeItem(UINT flags, UINT_PTR newItem, const char* text) {
    MenuItem item;
    item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP |
                          MF_DEFAULT | MF_HILITE | MFT_RADIOCHECK);
    if (flags & MF_POPUP)
        item.popup = reinterpret_cast<HMENU>(newItem);
    else if (!(flags & MF_SEPARATOR))
        item.id = static_cast<UINT>(newItem);
    if (!(flags & MF_SEPARATOR) && text) item.text = text;
    return item;
}

// An unknown id counts as not choosable, and so does the id of a greyed or disabled item. Only the
// item's own flags are looked at.
bool choosable(HMENU h, UINT id) {
    Found f = locate(h, id, MF_BYCOMMAND);
    return f.menu && !(f.menu->items[f.index].flags & (MF_GRAYED | MF_DISABLED));
}

// The popups from h down to the one holding id, to announce them as opened.
bool pathTo(HMENU h, UINT id, std::vector<std::pair<HMENU, int>>& path) {
    Menu* m = model().menu(h);
    if (!m) return false;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (!it.popup && it.id == id && !(it.flags & MF_SEPARATOR)) return true;
        if (it.popup) {
            // The popup goes on the path before the descent and comes off again when id is not
            // below it, so on success only the real ancestors remain. For an item in the popup at
            // position 1 of h the path is that popup with 1; for an item directly in h it stays
            // empty.
            path.emplace_back(it.popup, static_cast<int>(i));
            if (pathTo(it.popup, id, path)) return true;
            path.pop_back();
        }
    }
    return false;
}

}  // namespace

HMENU menuFromTemplate(const MenuTemplate& t, bool bar) {
    // The lambda calls itself for nested menus, so it needs a named std::function that it can
    // capture by reference.
    std::function<HMENU(const MenuTemplateItem*, size_t, bool)> build =
        [&](const MenuTemplateItem* items, size_t count, bool isBar) -> HMENU {
        HMENU h = isBar ? CreateMenu() : CreatePopupMenu();
        for (size_t i = 0; i < count && items; ++i) {
            const MenuTemplateItem& it = items[i];
            // An entry with children becomes a popup, and its own id is not used. The submenu must
            // be built before the append, because InsertMenu refuses an MF_POPUP handle that is
            // not in the table yet.
            if (it.children && it.childCount) {
                HMENU sub = build(it.children, it.childCount, false);
                AppendMenu(h, MF_POPUP | it.flags, reinterpret_cast<UINT_PTR>(sub), it.text);
            } else if (it.id == 0 && (!it.text || !*it.text)) {
                // A template has no separator mark of its own: id 0 with missing or empty text
                // stands for one.
                AppendMenu(h, MF_SEPARATOR, 0, nullptr);
            } else {
                AppendMenu(h, MF_STRING | it.flags, it.id, it.text);
            }
        }
        return h;
    };
    return build(t.items, t.count, bar);
}

// The hidden window a popup menu is tracked with: the user's choice arrives
// here as input.
LRESULT trackerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto& m = model();
    // Messages that arrive while the tracker window is being created, or after tracking has ended,
    // find no matching record and get the default treatment.
    if (!m.tracking || m.tracking->tracker != h) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
        case UIM_MENUCHOOSE: {
            const UINT id = static_cast<UINT>(wp);
            if (!choosable(m.tracking->menu, id)) {
                // A refused choice is only counted. The menu stays open, because done is not set.
                ++m.refused;
                return 0;
            }
            // The path is collected before the first message goes out, since the owner may change
            // the menus while it handles WM_INITMENUPOPUP.
            std::vector<std::pair<HMENU, int>> path;
            pathTo(m.tracking->menu, id, path);
            for (auto [popup, pos] : path)
                SendMessage(m.tracking->owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
                            MAKELPARAM(static_cast<WORD>(pos), 0));
            // The owner's handlers ran during the sends above, so the tracking record is checked
            // again before it is written.
            if (m.tracking) {
                m.tracking->chosen = id;
                m.tracking->done = true;
            }
            return 0;
        }
        case UIM_MENUCANCEL:
            // chosen keeps its initial 0, which TrackPopupMenu reports as no choice.
            m.tracking->done = true;
            return 0;
        default:
            return DefWindowProc(h, msg, wp, lp);
    }
}

}  // namespace ui

namespace win32 {

using ui::Menu;
using ui::MenuItem;
using ui::model;

HMENU CreateMenu() {
    auto& m = model();
    const uint32_t t = m.newToken();
    // The only difference from CreatePopupMenu is this bar flag; SetMenu also sets it on whatever
    // menu it attaches.
    m.menus[t] = Menu{true, {}};
    return ui::toHandle<HMENU>(t);
}

HMENU CreatePopupMenu() {
    auto& m = model();
    const uint32_t t = m.newToken();
    m.menus[t] = Menu{false, {}};
    return ui::toHandle<HMENU>(t);
}

// Handles of the submenus are copied first, because erasing the entry frees the item list they
// stand in. The entry goes before the recursion, so a popup met a second time is simply not found
// and returns FALSE. Windows that showed the menu as their bar lose it.
BOOL DestroyMenu(HMENU menu) {
    auto& m = model();
    Menu* mm = m.menu(menu);
    if (!mm) return FALSE;
    std::vector<HMENU> subs;
    for (const MenuItem& it : mm->items)
        if (it.popup) subs.push_back(it.popup);
    m.menus.erase(ui::tokenOf(menu));
    for (HMENU s : subs) DestroyMenu(s);
    for (auto& [t, w] : m.windows)
        if (w->menu == menu) w->menu = nullptr;
    m.changed();
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    return model().menu(menu) ? TRUE : FALSE;
}

HMENU GetMenu(HWND hwnd) {
    ui::Window* w = model().window(hwnd);
    return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

// A null menu takes the bar away. The menu attached before is not destroyed, so the caller still
// has to deal with it.
BOOL SetMenu(HWND hwnd, HMENU menu) {
    auto& m = model();
    ui::Window* w = m.liveWindow(hwnd);
    if (!w || (w->style & WS_CHILD) || (menu && !m.menu(menu))) return FALSE;
    w->menu = menu;
    if (menu) m.menu(menu)->bar = true;
    m.changed();
    return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
    if (!IsWindow(hwnd)) return FALSE;
    // Nothing is drawn here; the call only reports that the model changed.
    model().changed();
    return TRUE;
}

// A window gets its own copy of the default system menu at the first request, so a program's edits
// stay with that window. Reverting destroys the copy and returns null; the next plain request
// builds a fresh one.
HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    auto& m = model();
    ui::Window* w = m.liveWindow(hwnd);
    if (!w) return nullptr;
    if (revert) {
        if (w->sysMenu) DestroyMenu(w->sysMenu);
        w->sysMenu = nullptr;
        return nullptr;
    }
    if (!w->sysMenu) {
        w->sysMenu = CreatePopupMenu();
        for (const ui::SystemMenuItem& it : ui::defaultSystemMenu())
            AppendMenu(w->sysMenu, it.flags, it.command, it.text);
    }
    return w->sysMenu;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = model().menu(menu);
    // The sign is tested before the cast, as a negative position would turn into a huge unsigned
    // one. An item without a popup also yields null.
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
    return m->items[position].popup;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = model().menu(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = model().menu(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size())
        return static_cast<UINT>(-1);
    const MenuItem& it = m->items[position];
    // A popup has no command, so it answers -1 like a bad position. A separator answers 0, the id
    // makeItem leaves it with.
    if (it.popup) return static_cast<UINT>(-1);
    return it.id;
}

int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags) {
    ui::Found f = ui::locate(menu, item, flags);
    // The buffer is emptied before the lookup result is tested, so a failed call leaves an empty
    // string and not old contents.
    if (buffer && size > 0) buffer[0] = 0;
    if (!f.menu) return 0;
    const std::string& t = f.menu->items[f.index].text;
    if (!buffer || size <= 0) return static_cast<int>(t.size());
    // One byte is kept for the terminator: "Open" with size 3 gives min(4, 2) = 2, so the buffer
    // holds "Op" and 2 is returned. Without a buffer the full length is returned instead.
    const int n = std::min<int>(static_cast<int>(t.size()), size - 1);
    std::memcpy(buffer, t.data(), n);
    buffer[n] = 0;
    return n;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    ui::Found f = ui::locate(menu, item, flags);
    if (!f.menu) return static_cast<UINT>(-1);
    const MenuItem& it = f.menu->items[f.index];
    UINT s = it.flags & ~MF_POPUP;
    if (it.popup) {
        const int n = GetMenuItemCount(it.popup);
        // For a popup the item count sits above the low byte, so flags up there are masked off
        // first. Three items add 3 << 8 = 0x300.
        s = (s & 0xFF) | MF_POPUP | (static_cast<UINT>(n) << 8);
    }
    return s;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, const char* text) {
    auto& m = model();
    Menu* mm = m.menu(menu);
    if (!mm) return FALSE;
    // The popup must already exist. From here on it belongs to this menu, whose destruction takes
    // it along.
    if ((flags & MF_POPUP) && !m.menu(reinterpret_cast<HMENU>(newItem))) return FALSE;
    MenuItem item = ui::makeItem(flags, newItem, text);
    if (flags & MF_BYPOSITION) {
        // Positions past the end are clamped to the item count, which is what makes AppendMenu's
        // 0xFFFFFFFF land at the end.
        const size_t at = std::min<size_t>(position, mm->items.size());
        mm->items.insert(mm->items.begin() + static_cast<long>(at), item);
    } else {
        ui::Found f = ui::locate(menu, position, MF_BYCOMMAND);
        if (!f.menu) {
            // Windows appends to the menu when the command is not found.
            mm->items.push_back(item);
        } else {
            // The new item goes before the found one, in the menu that holds it, which may be a
            // popup below the menu passed in.
            f.menu->items.insert(f.menu->items.begin() + static_cast<long>(f.index), item);
        }
    }
    m.changed();
    return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR newItem, const char* text) {
    return InsertMenu(menu, 0xFFFFFFFF, flags | MF_BYPOSITION, newItem, text);
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, const char* text) {
    ui::Found f = ui::locate(menu, position, flags);
    if (!f.menu) return FALSE;
    MenuItem& it = f.menu->items[f.index];
    HMENU oldPopup = it.popup;
    // The item is replaced as a whole: a check mark or grey state that flags does not repeat is
    // lost. flags serves both to find the item and to describe the new one.
    it = ui::makeItem(flags, newItem, text);
    // The old popup goes with the item it hung on, unless the new item carries the same handle.
    if (oldPopup && oldPopup != it.popup) DestroyMenu(oldPopup);
    model().changed();
    return TRUE;
}

// Only detaches the item: a popup it held stays in the table and is the caller's to reuse or
// destroy. DeleteMenu destroys the popup too.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    ui::Found f = ui::locate(menu, position, flags);
    if (!f.menu) return FALSE;
    f.menu->items.erase(f.menu->items.begin() + static_cast<long>(f.index));
    model().changed();
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    ui::Found f = ui::locate(menu, position, flags);
    if (!f.menu) return FALSE;
    // The popup's handle has to be read before the erase, which moves another item into this slot
    // or shortens the list.
    HMENU popup = f.menu->items[f.index].popup;
    f.menu->items.erase(f.menu->items.begin() + static_cast<long>(f.index));
    if (popup) DestroyMenu(popup);
    model().changed();
    return TRUE;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT enable) {
    ui::Found f = ui::locate(menu, item, enable & MF_BYPOSITION);
    if (!f.menu) return static_cast<UINT>(-1);
    MenuItem& it = f.menu->items[f.index];
    const UINT old = it.flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so passing neither enables the item again. The old bits are
    // returned, or -1 when the item is not found.
    it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    model().changed();
    return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
    ui::Found f = ui::locate(menu, item, check & MF_BYPOSITION);
    if (!f.menu) return static_cast<DWORD>(-1);
    MenuItem& it = f.menu->items[f.index];
    const DWORD old = it.flags & MF_CHECKED;
    it.flags = (it.flags & ~MF_CHECKED) | (check & MF_CHECKED);
    model().changed();
    return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
    auto& m = model();
    if (flags & MF_BYPOSITION) {
        Menu* mm = m.menu(menu);
        if (!mm || check < first || check > last || check >= mm->items.size()) return FALSE;
        // With first 2, last 5 and check 3, item 3 gets the mark and items 2, 4 and 5 lose theirs.
        // The size test also ends the loop when last lies beyond the menu.
        for (UINT p = first; p <= last && p < mm->items.size(); ++p) {
            MenuItem& it = mm->items[p];
            if (it.flags & MF_SEPARATOR) continue;
            if (p == check)
                it.flags |= MF_CHECKED | MFT_RADIOCHECK;
            else
                it.flags &= ~MF_CHECKED;
        }
        m.changed();
        return TRUE;
    }
    // By command: the items of the menu that holds `check` with ids in range.
    ui::Found f = ui::locate(menu, check, MF_BYCOMMAND);
    if (!f.menu) return FALSE;
    for (MenuItem& it : f.menu->items) {
        if (it.popup || (it.flags & MF_SEPARATOR) || it.id < first || it.id > last) continue;
        if (it.id == check)
            it.flags |= MF_CHECKED | MFT_RADIOCHECK;
        else
            it.flags &= ~MF_CHECKED;
    }
    m.changed();
    return TRUE;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
    Menu* mm = model().menu(menu);
    if (!mm) return FALSE;
    // The old default is cleared before the lookup, so -1, or an item that is not found, leaves
    // this menu's own items without a default.
    for (MenuItem& it : mm->items) it.flags &= ~MF_DEFAULT;
    if (item == static_cast<UINT>(-1)) return TRUE;
    ui::Found f = ui::locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!f.menu) return FALSE;
    f.menu->items[f.index].flags |= MF_DEFAULT;
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    auto& m = model();
    // One popup is tracked at a time on a desktop; a second call during tracking fails at once.
    if (!m.menu(menu) || !m.liveWindow(owner) || m.tracking) return FALSE;
    HWND tracker =
        CreateWindowEx(0, "#32768", "", WS_POPUP, x, y, 0, 0, owner, nullptr, nullptr, nullptr);
    m.tracking = ui::Desktop::Impl::Tracking{menu, owner, tracker, false, 0, x, y};
    if (!(flags & TPM_NONOTIFY)) {
        // The owner hears of the menu before the responder sees it, so it can still enable, check
        // or change items.
        SendMessage(owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
        SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    }
    m.popups.push_back(ui::PopupMenuRecord{menu, owner, flags, x, y, 0});
    // The record is remembered by index, as other popups recorded during the loop may move the
    // vector's storage.
    const size_t record = m.popups.size() - 1;
    if (m.menuResponder) {
        ui::Reply r = m.menuResponder(m.popups[record]);
        if (r.kind == ui::Reply::Kind::Press) {
            const UINT id = static_cast<UINT>(r.button);
            // The answer is posted later as input, once the loop below is running. tracker and id
            // are captured by value because the act may run after this call's locals are gone. A
            // button of 0 means cancel.
            m.scheduleReply(r.after, [tracker, id] {
                model().post(
                    MSG{tracker, id ? ui::UIM_MENUCHOOSE : ui::UIM_MENUCANCEL, id, 0, 0, {}}, true);
            });
        }
    }
    m.modalStack.push_back(tracker);
    m.changed();
    const bool ok = m.modalLoop([&] { return !m.tracking || m.tracking->done; });
    // A quit makes modalLoop return false, and that counts as no choice, just like a cancel.
    const UINT chosen = ok && m.tracking ? m.tracking->chosen : 0;
    // Tracking ends before the tracker window is destroyed, so that window's last messages take
    // the default path in trackerProc.
    m.tracking.reset();
    std::erase(m.modalStack, tracker);
    DestroyWindow(tracker);
    m.popups[record].chosen = chosen;
    m.changed();
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    // Without TPM_RETURNCMD the choice arrives as a posted WM_COMMAND, after this call has
    // returned, and TRUE is returned even for a cancel.
    if (chosen) PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return TRUE;
}

HMENU LoadMenu(HINSTANCE instance, const char* name) {
    // Only numeric resource ids are supported; a string name returns null without setting an
    // error.
    if (!IS_INTRESOURCE(name)) return nullptr;
    const ModuleResources* r = resourcesOf(instance);
    const MenuTemplate* t =
        r ? findMenu(*r, static_cast<WORD>(reinterpret_cast<uintptr_t>(name))) : nullptr;
    if (!t) {
        ui::setWindowError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return ui::menuFromTemplate(*t, true);
}

}  // namespace win32
