// Windows: creation and destruction, the handle table, text, visibility,
// geometry, focus and activation, and the default window procedure.
#include <algorithm>
#include <cstring>

#include "platform/ui/model.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

namespace ui {

namespace {

// Class names are matched without regard to case, so each key goes through here on its way in and
// on lookup. A null name becomes the empty string. The cast to unsigned char matters because
// tolower is undefined for negative char values.
std::string lower(const char* s) {
    std::string r = s ? s : "";
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// The name must be in lower case, since CreateWindowEx compares it with a lowered key.
struct BuiltinClass {
    const char* name;
    Builtin kind;
    WNDPROC proc;
};
// CreateWindowEx searches this table before the registered classes, so a built-in name wins over a
// class registered under the same name.
const BuiltinClass kBuiltins[] = {
    {"button", Builtin::Button, buttonProc},
    {"static", Builtin::Static, staticProc},
    {"edit", Builtin::Edit, editProc},
    {"combobox", Builtin::ComboBox, comboProc},
    {"listbox", Builtin::ListBox, listBoxProc},
    {"syslistview32", Builtin::ListView, listViewProc},
    {"msctls_progress32", Builtin::Progress, progressProc},
    {"scrollbar", Builtin::ScrollBar, scrollBarProc},
    {"systabcontrol32", Builtin::Tab, tabProc},
    {"#32770", Builtin::Dialog, dialogProc},
    {"#32768", Builtin::MenuTracker, trackerProc},
};

}  // namespace

void setWindowError(DWORD code) {
    win32::SetLastError(code);
}

// Climbs parent links as long as the window is a child. A top-level window gives itself. An
// unknown handle, or a child whose parent is no longer in the table, gives null.
HWND topLevelOf(HWND h) {
    auto& m = model();
    Window* w = m.window(h);
    while (w && (w->style & WS_CHILD) && w->parent) w = m.window(w->parent);
    return w ? w->handle : nullptr;
}

namespace {

void fail(DWORD code) {
    setWindowError(code);
}

// Marks the window and all its descendants for painting. The erase flag is sticky: a later call
// with erase false must not cancel an erase that is still pending.
void invalidateTree(Window& w, bool erase) {
    w.invalid = true;
    w.erase = w.erase || erase;
    for (HWND c : w.children)
        if (Window* cw = model().window(c)) invalidateTree(*cw, erase);
}

// SetWindowPos' z-order: to the top, or just below a sibling (a window that
// is none leaves the order as it is). Children lie top first in their
// parent's list, top-level windows top last.
void restack(HWND h, HWND insertAfter) {
    // Precondition: h is in the table, because the record is used without a check.
    auto& m = model();
    Window* w = m.window(h);
    const bool child = (w->style & WS_CHILD) && w->parent;
    std::vector<HWND>& list = child ? m.window(w->parent)->children : m.topLevel;
    if (insertAfter != HWND_TOP &&
        (insertAfter == h || std::find(list.begin(), list.end(), insertAfter) == list.end()))
        return;
    // The sibling was checked before this removal, so h never drops out of the list on an early
    // return. The position is searched for again below because erasing shifts the elements.
    std::erase(list, h);
    if (insertAfter == HWND_TOP) {
        list.insert(child ? list.begin() : list.end(), h);
        return;
    }
    const auto sibling = std::find(list.begin(), list.end(), insertAfter);
    // "Just below" means after the sibling for children and before it for top-level windows.
    // Children A, B, C with C put below A become A, C, B; top-level A, B, C (C on top) with A put
    // below C become B, A, C.
    list.insert(child ? sibling + 1 : sibling, h);
}

// Reports the new geometry to the window procedure. WM_MOVE carries the origin of the client area,
// not of the frame, and WM_SIZE carries the client size. Both are packed into 16-bit halves, so a
// negative position has to be read back as a signed short.
void sendMoveSize(HWND h, bool moved, bool sized) {
    Window* w = model().window(h);
    if (!w) return;
    const RECT cr = clientRectOf(*w);
    const int cx = cr.right - cr.left, cy = cr.bottom - cr.top;
    const int mx = w->rect.left + cr.left, my = w->rect.top + cr.top;
    if (moved) SendMessage(h, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(mx), static_cast<WORD>(my)));
    if (sized) {
        // The WM_MOVE handler may have destroyed the window, so it is looked up again. The raster
        // gets its new size before WM_SIZE, so that a handler that draws at once finds the right
        // surface.
        if (Window* again = model().window(h); again && again->raster)
            again->raster->resize(cx, cy, windowBackground(*again));
        SendMessage(h, WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(static_cast<WORD>(cx), static_cast<WORD>(cy)));
    }
}

// Sends the teardown messages for a window and its descendants but removes nothing from the table;
// forget does that afterwards. A parent gets WM_DESTROY before its children and WM_NCDESTROY after
// them.
void destroyTree(HWND h) {
    auto& m = model();
    Window* w = m.window(h);
    if (!w) return;
    SendMessage(h, WM_DESTROY, 0, 0);
    // The handler just called may have removed the record, so the old pointer can't be used again.
    w = m.window(h);
    if (!w) return;
    // Works on a copy, since handlers in the children can change the parent's list during the
    // loop.
    const std::vector<HWND> kids = w->children;
    for (HWND c : kids) {
        if (Window* cw = m.window(c)) cw->destroying = true;
        destroyTree(c);
    }
    SendMessage(h, WM_NCDESTROY, 0, 0);
}

// Removes a window and its descendants from all the model's lists: timers, tray icons, menus,
// focus, activation, z-order and finally the table. It sends no window messages itself, so
// destroyTree has to run first.
void forget(HWND h) {
    auto& m = model();
    Window* w = m.window(h);
    if (!w) return;
    // The copy is needed because each child erases itself from this very list.
    for (HWND c : std::vector<HWND>(w->children)) forget(c);
    m.timers.erase(std::remove_if(m.timers.begin(), m.timers.end(),
                                  [h](const auto& t) { return t->hwnd == h; }),
                   m.timers.end());
    m.tray.erase(std::remove_if(m.tray.begin(), m.tray.end(),
                                [h](const TrayIcon& t) { return t.owner == h; }),
                 m.tray.end());
    // A child has no menu bar, as its menu argument was taken as its id. A top-level window owns
    // its bar, and the bar goes with it.
    if (w->menu && !(w->style & WS_CHILD)) DestroyMenu(w->menu);
    if (w->sysMenu) DestroyMenu(w->sysMenu);
    if (m.focus == h) m.focus = nullptr;
    if (m.active == h) m.active = nullptr;
    if (w->parent)
        if (Window* p = m.window(w->parent)) std::erase(p->children, h);
    std::erase(m.topLevel, h);
    // This must stay last: it frees the record that w points to.
    m.windows.erase(tokenOf(h));
}

// What a built-in control holds when it is made.
ControlState initialState(Builtin kind) {
    switch (kind) {
        case Builtin::Button:
            return ButtonState{};
        case Builtin::Static:
            return StaticState{};
        case Builtin::Edit:
            return EditState{};
        case Builtin::ComboBox:
            return ComboState{};
        case Builtin::ListBox:
            return ListBoxState{};
        case Builtin::ListView:
            return ListViewState{};
        case Builtin::Progress:
            return RangeState{0, 100, 0, 10};
        case Builtin::ScrollBar:
            return RangeState{0, 100, 0, 1};
        case Builtin::Tab:
            return TabState{};
        default:
            // Kinds without a case, such as dialogs and the menu tracker, carry no control data.
            return std::monostate{};
    }
}

}  // namespace

// Multiplies before dividing, so that the integer division drops only the fraction of the final
// result.
int duToPxX(int v) {
    return v * kDuX / kDuXDiv;
}
int duToPxY(int v) {
    return v * kDuY / kDuYDiv;
}

// Gives the client area relative to the window's own top left corner, not to the screen or the
// parent. It is derived from style bits and the menu on each call, so a style change takes effect
// without any cached value to refresh.
RECT clientRectOf(const Window& w) {
    const int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
    int edge = 0;
    // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME, hence the comparison with the
    // whole mask. DS_MODALFRAME is tested only for dialogs because the low style bits mean
    // something different in each class.
    if ((w.style & WS_CAPTION) == WS_CAPTION || (w.style & (WS_DLGFRAME | WS_THICKFRAME)) ||
        (w.exStyle & WS_EX_DLGMODALFRAME) ||
        (w.kind == Builtin::Dialog && !(w.style & WS_CHILD) && (w.style & DS_MODALFRAME)))
        edge = kFrame;
    else if (w.style & WS_BORDER)
        edge = kBorder;
    if (w.exStyle & WS_EX_CLIENTEDGE) edge += 2;
    if (w.exStyle & WS_EX_STATICEDGE) edge += 1;
    int top = edge;
    if ((w.style & WS_CAPTION) == WS_CAPTION) top += kCaption;
    if (w.menu && !(w.style & WS_CHILD)) top += kMenuBar;
    RECT r{edge, top, width - edge, height - edge};
    // A window smaller than its frame gets an empty client area, not an inverted one. With both
    // extended edges and no border the edge is 3, so a width of 4 gives left 3 and right 1, and
    // right is raised to 3.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// Works together with windowRectOnScreen: each calls the other, one level up per round, until a
// top-level window ends the climb.
POINT clientOriginOnScreen(const Window& w) {
    const RECT s = windowRectOnScreen(w);
    const RECT c = clientRectOf(w);
    return POINT{s.left + c.left, s.top + c.top};
}

// A child's rect is relative to its parent's client area, a top-level rect is already in screen
// coordinates. With a parent at left 100 whose client area starts at 3, a child at left 10 lies at
// 113 on the screen.
RECT windowRectOnScreen(const Window& w) {
    if (!(w.style & WS_CHILD) || !w.parent) return w.rect;
    Window* p = model().window(w.parent);
    if (!p) return w.rect;
    const POINT o = clientOriginOnScreen(*p);
    return RECT{w.rect.left + o.x, w.rect.top + o.y, w.rect.right + o.x, w.rect.bottom + o.y};
}

// A window takes input only if it and every ancestor up to its top-level window are visible and
// enabled. Owners don't count, as the climb stops at the first window that is no child.
bool inputAllowed(HWND h) {
    auto& m = model();
    Window* w = m.liveWindow(h);
    if (!w) return false;
    for (; w; w = (w->style & WS_CHILD) ? m.window(w->parent) : nullptr) {
        if (!(w->style & WS_VISIBLE) || (w->style & WS_DISABLED)) return false;
    }
    return true;
}

// Sends WM_COMMAND with the control id in the low word and the notification code in the high word.
// The parent's handler may destroy the control, so callers must look the window up again before
// using w afterwards.
void notifyParent(Window& w, WORD code) {
    if (!w.parent) return;
    const HWND self = w.handle, parent = w.parent;
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w.id), code),
                reinterpret_cast<LPARAM>(self));
}

// Fills in the sender's handle and id; the notification code is up to the caller. The call is
// synchronous, so hdr may live on the caller's stack, and the parent's answer comes back as the
// result.
LRESULT sendNotify(HWND from, NMHDR& hdr) {
    Window* w = model().window(from);
    if (!w || !w->parent) return 0;
    hdr.hwndFrom = from;
    hdr.idFrom = static_cast<UINT_PTR>(w->id);
    return SendMessage(w->parent, WM_NOTIFY, static_cast<WPARAM>(w->id),
                       reinterpret_cast<LPARAM>(&hdr));
}

COLORREF windowBackground(const Window& w) {
    if (w.kind == Builtin::Edit || w.kind == Builtin::ListView || w.kind == Builtin::ListBox)
        return RGB(255, 255, 255);
    return GetSysColor(COLOR_3DFACE);
}

}  // namespace ui

namespace win32 {

using ui::Builtin;
using ui::model;
using ui::Window;

// Returns 0 and sets the last error if the name or procedure is missing or the name is taken in
// any spelling of upper and lower case.
ATOM RegisterClass(const WNDCLASSA* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) {
        ui::fail(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& m = model();
    const std::string key = ui::lower(wc->lpszClassName);
    if (m.classes.count(key)) {
        ui::fail(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    m.classes[key] = *wc;
    // The size is read after the insertion, so the first class in an empty table gets 0xC001.
    return static_cast<ATOM>(0xC000 + m.classes.size());
}

// Windows that already exist keep working, because each holds its own copy of the procedure.
BOOL UnregisterClass(const char* className, HINSTANCE) {
    return model().classes.erase(ui::lower(className)) ? TRUE : FALSE;
}

// Runs in a fixed order: find the class, check the parent, fill the record, link it into the lists
// and the table, then send the creation messages. Both checks come before anything is linked, so a
// failure there leaves the model as it was.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU menu,
                    HINSTANCE instance, void* param) {
    auto& m = model();
    const std::string key = ui::lower(className);
    auto w = std::make_unique<Window>();
    for (const auto& b : ui::kBuiltins)
        if (key == b.name) {
            w->kind = b.kind;
            w->proc = b.proc;
        }
    // No built-in matched, so the name has to belong to a registered class.
    if (!w->proc) {
        auto it = m.classes.find(key);
        if (it == m.classes.end()) {
            ui::fail(1407);  // ERROR_CANNOT_FIND_WND_CLASS
            return nullptr;
        }
        w->proc = it->second.lpfnWndProc;
    }
    if ((style & WS_CHILD) && !m.liveWindow(parent)) {
        ui::fail(1406);  // ERROR_TLW_WITH_WSCHILD
        return nullptr;
    }
    const uint32_t token = m.newToken();
    const HWND h = ui::toHwnd(token);
    w->handle = h;
    w->className = className ? className : "";
    w->style = style;
    w->exStyle = exStyle;
    w->text = windowName ? windowName : "";
    w->instance = instance;
    // A default x sets y as well, whatever the caller passed for it; a default width does the same
    // for the height.
    if (x == CW_USEDEFAULT) x = y = 100;
    if (width == CW_USEDEFAULT) width = 400, height = 300;
    // Negative sizes count as zero, which keeps right >= left and bottom >= top.
    w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    w->control = ui::initialState(w->kind);
    // The menu argument has two meanings: for a child it is the control id, for any other window
    // the handle of its menu bar.
    if (style & WS_CHILD) {
        w->parent = parent;
        w->id = static_cast<int>(reinterpret_cast<uintptr_t>(menu));
        m.window(parent)->children.push_back(h);
    } else {
        // An owner is always a top-level window. If the caller names a child, the window that
        // contains it becomes the owner.
        w->owner = parent ? ui::topLevelOf(parent) : nullptr;
        w->menu = menu;
        if (menu)
            if (ui::Menu* mm = m.menu(menu)) mm->bar = true;
        // The end of this list is the top, so a new top-level window starts above the others,
        // while a new child starts below its siblings.
        m.topLevel.push_back(h);
    }
    // SendMessage finds windows through this table, so the record must be in it before
    // WM_NCCREATE. From here on w is empty, and the window is reached through its handle.
    m.windows[token] = std::move(w);
    CREATESTRUCTA cs{
        param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    // WM_NCCREATE refuses with 0, WM_CREATE with -1. After a refused WM_NCCREATE the second
    // message isn't sent.
    if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        // Set after DestroyWindow, whose handlers could otherwise overwrite the error code.
        ui::fail(1400);
        return nullptr;
    }
    // A handler can destroy its own window during creation and still report success.
    if (!IsWindow(h)) return nullptr;
    ui::sendMoveSize(h, true, true);
    // A window created with WS_VISIBLE is painted and told that it is shown, but it doesn't pass
    // through ShowWindow and so isn't activated here.
    if (Window* again = m.window(h); again && (again->style & WS_VISIBLE)) {
        ui::invalidateTree(*again, true);
        SendMessage(h, WM_SHOWWINDOW, TRUE, 0);
    }
    m.changed();
    return h;
}

// Marks the window, destroys the windows it owns, sends the teardown messages through destroyTree,
// and only then drops the records through forget. This split lets WM_DESTROY handlers still read
// text, children and user data.
BOOL DestroyWindow(HWND hwnd) {
    auto& m = model();
    Window* w = m.liveWindow(hwnd);
    if (!w) {
        ui::fail(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    w->destroying = true;
    // Hidden from the start, so that inputAllowed and IsWindowVisible turn it down while the
    // teardown handlers run.
    w->style &= ~WS_VISIBLE;
    // Both values are read now because forget clears the active window and frees the record.
    const bool wasActive = m.active == hwnd;
    const HWND owner = w->owner;
    // Owned windows go first, as on Windows.
    for (HWND other : std::vector<HWND>(m.topLevel))
        if (Window* o = m.window(other); o && o->owner == hwnd && !o->destroying)
            DestroyWindow(other);
    ui::destroyTree(hwnd);
    ui::forget(hwnd);
    // Activation passes on only if no handler has activated another window in the meantime.
    if (wasActive && !m.active) ui::activateAfter(hwnd, owner);
    m.changed();
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return model().liveWindow(hwnd) ? TRUE : FALSE;
}

// True at any depth, but a window is not its own child. Owned windows don't count, since the climb
// ends at the first window without WS_CHILD.
BOOL IsChild(HWND parent, HWND hwnd) {
    auto& m = model();
    for (Window* w = m.window(hwnd); w && (w->style & WS_CHILD); w = m.window(w->parent))
        if (w->parent == parent) return TRUE;
    return FALSE;
}

// For a window that is no child this is the owner, as on Windows. The default WM_HELP handling
// relies on it to climb out of a dialog.
HWND GetParent(HWND hwnd) {
    Window* w = model().window(hwnd);
    if (!w) return nullptr;
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    auto& m = model();
    Window* w = m.window(hwnd);
    if (!w) return nullptr;
    // Children lie top first, so the front one is the topmost.
    if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (relation == GW_OWNER) return w->owner;
    const std::vector<HWND>* list = &m.topLevel;
    if ((w->style & WS_CHILD) && w->parent)
        if (Window* p = m.window(w->parent)) list = &p->children;
    auto it = std::find(list->begin(), list->end(), hwnd);
    if (it == list->end()) return nullptr;
    if (relation == GW_HWNDNEXT) return (it + 1) == list->end() ? nullptr : *(it + 1);
    if (relation == GW_HWNDPREV) return it == list->begin() ? nullptr : *(it - 1);
    return nullptr;
}

// A fixed handle for the desktop. GetWindowRect and GetClientRect answer for it from the screen
// size before they look in the window table.
HWND GetDesktopWindow() {
    return ui::toHwnd(1);
}

// Searches direct children only, not deeper ones. If several share an id, the topmost wins, and a
// child that is being destroyed is passed over.
HWND GetDlgItem(HWND dialog, int id) {
    Window* w = model().window(dialog);
    if (!w) return nullptr;
    for (HWND c : w->children)
        if (Window* cw = model().window(c); cw && cw->id == id && !cw->destroying) return c;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = model().window(hwnd);
    return w ? w->id : 0;
}

// Gives the name as the creator spelled it, not the lowered key. The size includes the terminator:
// "button" with size 4 yields "but" and returns 3.
int GetClassName(HWND hwnd, char* buffer, int size) {
    Window* w = model().window(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    const int n = std::min<int>(static_cast<int>(w->className.size()), size - 1);
    std::memcpy(buffer, w->className.data(), n);
    buffer[n] = 0;
    return n;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    Window* w = model().window(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w->instance);
        case GWLP_HWNDPARENT:
            return reinterpret_cast<LONG_PTR>(GetParent(hwnd));
        case GWL_STYLE:
            return static_cast<LONG_PTR>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(w->exStyle);
        case GWLP_USERDATA:
            return w->userData;
        case GWLP_ID:
            return w->id;
        default:
            break;
    }
    // The DWLP indices mean something only for a window with dialog state; for others they end in
    // the index error below.
    if (w->dialog) {
        if (index == DWLP_MSGRESULT) return w->msgResult;
        if (index == DWLP_DLGPROC) return reinterpret_cast<LONG_PTR>(w->dialog->proc);
        if (index == DWLP_USER) return w->dlgUser;
    }
    ui::fail(1413);  // ERROR_INVALID_INDEX
    return 0;
}

// Returns the previous value, which a caller that replaces the procedure keeps and later hands to
// CallWindowProc. Changes to the style bits are stored as they are, with no message and no
// repaint.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    Window* w = model().window(hwnd);
    if (!w) return 0;
    LONG_PTR old = GetWindowLongPtr(hwnd, index);
    switch (index) {
        case GWLP_WNDPROC:
            w->proc = reinterpret_cast<WNDPROC>(value);
            return old;
        case GWL_STYLE:
            w->style = static_cast<DWORD>(value);
            return old;
        case GWL_EXSTYLE:
            w->exStyle = static_cast<DWORD>(value);
            return old;
        case GWLP_USERDATA:
            w->userData = value;
            return old;
        case GWLP_ID:
            w->id = static_cast<int>(value);
            return old;
        default:
            break;
    }
    if (w->dialog) {
        if (index == DWLP_MSGRESULT) w->msgResult = value;
        if (index == DWLP_DLGPROC) w->dialog->proc = reinterpret_cast<DLGPROC>(value);
        if (index == DWLP_USER) w->dlgUser = value;
    }
    return old;
}

// Calls the given procedure directly instead of the window's current one. That is how a
// replacement procedure passes a message on without being called again itself.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// Calls the window procedure at once and returns its answer. The handler may destroy the window,
// so callers must look up any Window pointer again after this call.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& m = model();
    if (hwnd == HWND_BROADCAST) {
        // Iterates over a copy, as handlers may open, close or reorder top-level windows.
        for (HWND h : std::vector<HWND>(m.topLevel)) SendMessage(h, message, wParam, lParam);
        return 0;
    }
    Window* w = m.window(hwnd);
    if (!w) {
        ui::fail(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    WNDPROC proc = w->proc;
    const LRESULT r = proc(hwnd, message, wParam, lParam);
    // A question about the text changes nothing the view shows.
    if (message != WM_GETTEXT && message != WM_GETTEXTLENGTH) m.changed();
    return r;
}

// Handles what window procedures pass on. Messages without a case return 0, which for WM_CREATE
// means that creation goes on.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& m = model();
    Window* w = m.window(hwnd);
    if (!w) return 0;
    switch (message) {
        case WM_NCCREATE:
            // Any other default would make CreateWindowEx give up on windows that leave this
            // message to us.
            return TRUE;
        case WM_SETTEXT:
            w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            w->invalid = true;
            return TRUE;
        case WM_GETTEXT: {
            char* out = reinterpret_cast<char*>(lParam);
            const int size = static_cast<int>(wParam);
            if (!out || size <= 0) return 0;
            // The size counts the terminator, the result doesn't: "Hello" with size 4 gives "Hel"
            // and 3.
            const int n = std::min<int>(static_cast<int>(w->text.size()), size - 1);
            std::memcpy(out, w->text.data(), n);
            out[n] = 0;
            return n;
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_SETFONT:
            w->font = reinterpret_cast<HFONT>(wParam);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(w->font);
        case WM_SETICON: {
            // A reference to the chosen slot, so the same lines swap either icon. The old handle
            // goes back to the caller.
            HICON& slot = wParam == ICON_BIG ? w->bigIcon : w->smallIcon;
            HICON old = slot;
            slot = reinterpret_cast<HICON>(lParam);
            return reinterpret_cast<LRESULT>(old);
        }
        case WM_GETICON:
            return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->bigIcon : w->smallIcon);
        case WM_CLOSE:
            // A window that wants to stay open handles WM_CLOSE itself and doesn't pass it on.
            // After this call w must not be used.
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of the command are reserved for the system, so they are masked
            // out: 0xF063 still counts as SC_CLOSE, 0xF060.
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(hwnd, WM_CLOSE, 0, 0);
            if ((wParam & 0xFFF0) == SC_MINIMIZE) ShowWindow(hwnd, SW_MINIMIZE);
            if ((wParam & 0xFFF0) == SC_RESTORE) ShowWindow(hwnd, SW_RESTORE);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            ui::Raster& r = ui::rasterOf(*w);
            r.fill(RECT{0, 0, r.width, r.height}, ui::windowBackground(*w));
            // TRUE says the background has been erased.
            return TRUE;
        }
        case WM_KEYDOWN:
            // F1 turns into WM_HELP with the control's id and the cursor position, which then
            // climbs from this window.
            if (wParam == VK_F1) {
                HELPINFO hi;
                hi.iContextType = HELPINFO_WINDOW;
                hi.iCtrlId = w->id;
                hi.hItemHandle = hwnd;
                hi.MousePos = m.cursor;
                SendMessage(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
            }
            return 0;
        case WM_HELP:
            // Help goes up to the parent (or the owner) until someone takes it.
            if (HWND up = GetParent(hwnd)) return SendMessage(up, WM_HELP, wParam, lParam);
            return 0;
        case ui::UIM_ACTIVATE:
        case ui::UIM_MOVE:
        case ui::UIM_SYSMENU:
            return ui::frameInput(hwnd, message, wParam, lParam);
        // Picks the menu item whose id is in wParam. The search goes depth first through the
        // popups and ends at the first match.
        case ui::UIM_MENUBAR: {
            HMENU bar = w->menu;
            if (!bar || (w->style & WS_CHILD)) return 0;
            SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
            // Open every popup on the way to the item, as the user does.
            std::function<bool(HMENU)> walk = [&](HMENU menu) -> bool {
                ui::Menu* mm = m.menu(menu);
                if (!mm) return false;
                for (size_t i = 0; i < mm->items.size(); ++i) {
                    // A copy, because the WM_INITMENUPOPUP handler sent below may change the
                    // menu's items.
                    const ui::MenuItem item = mm->items[i];
                    if (item.popup) {
                        if ((item.flags & (MF_GRAYED | MF_DISABLED))) continue;
                        // Sent before the popup's items are read, so the program can still enable,
                        // disable or add items. The low word is the popup's position, and the zero
                        // high word says it isn't the system menu.
                        SendMessage(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(item.popup),
                                    MAKELPARAM(static_cast<WORD>(i), 0));
                        if (walk(item.popup)) return true;
                    } else if (!(item.flags & MF_SEPARATOR) && item.id == wParam) {
                        if (item.flags & (MF_GRAYED | MF_DISABLED)) {
                            ++m.refused;
                            // True means "found", not "carried out": it ends the search, so the
                            // refusal isn't counted a second time after the walk.
                            return true;
                        }
                        // Posted rather than sent, so the command runs from the message loop after
                        // this handler has returned.
                        PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(item.id), 0), 0);
                        return true;
                    }
                }
                return false;
            };
            // Reached without a match when no item has the id or it lies inside a disabled popup.
            if (!walk(bar)) ++m.refused;
            return 0;
        }
        default:
            return 0;
    }
}

BOOL SetWindowText(HWND hwnd, const char* text) {
    if (!IsWindow(hwnd)) return FALSE;
    // Goes through WM_SETTEXT instead of writing the field, so that controls and replaced
    // procedures can react to the new text. Null counts as empty text.
    return static_cast<BOOL>(
        SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")));
}

int GetWindowText(HWND hwnd, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Emptied first, so the caller holds a valid string even if the window is gone or its handler
    // writes nothing.
    buffer[0] = 0;
    if (!IsWindow(hwnd)) return 0;
    return static_cast<int>(
        SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    return IsWindow(hwnd) ? static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

// Returns whether the window was disabled before, not whether the call succeeded.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    auto& m = model();
    Window* w = m.liveWindow(hwnd);
    if (!w) return FALSE;
    const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    // A disabled window can't keep the focus, and neither can anything inside it.
    if (!enable && m.focus && (m.focus == hwnd || IsChild(hwnd, m.focus))) SetFocus(nullptr);
    // Equal values mean a real change: disabled before and enabled now, or enabled before and
    // disabled now. Only then is WM_ENABLE sent.
    if (static_cast<bool>(wasDisabled) == static_cast<bool>(enable)) {
        w->invalid = true;
        SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    m.changed();
    return wasDisabled;
}

// Looks at this window's own flag only; inputAllowed also takes the ancestors into account.
BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = model().liveWindow(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// Returns whether the window's own visible flag was set before the call. Handlers run in between,
// so the record is looked up again after messages.
BOOL ShowWindow(HWND hwnd, int command) {
    auto& m = model();
    Window* w = m.liveWindow(hwnd);
    if (!w) return FALSE;
    const BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    switch (command) {
        case SW_HIDE:
            if (wasVisible) {
                w->style &= ~WS_VISIBLE;
                SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
                if (m.focus && (m.focus == hwnd || IsChild(hwnd, m.focus))) m.focus = nullptr;
                if (Window* again = m.liveWindow(hwnd); again && m.active == hwnd)
                    ui::activateAfter(hwnd, again->owner);
            }
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            w->style |= WS_VISIBLE;
            // Children are never minimized. The test for an earlier minimize protects the saved
            // rectangle, which a second pass would overwrite with the off-screen one.
            if (!w->minimized && !(w->style & WS_CHILD)) {
                w->minimized = true;
                w->restore = w->rect;
                // Parks the window far off the screen at a size of 160 by 24.
                w->rect = RECT{-32000, -32000, -31840, -31976};
                if (m.active == hwnd) {
                    m.active = nullptr;
                    ui::activateAfter(hwnd, w->owner);
                }
                // Only the move is reported this way, as sendMoveSize would announce the size as
                // SIZE_RESTORED. SIZE_MINIMIZED follows on its own.
                ui::sendMoveSize(hwnd, true, false);
                if (IsWindow(hwnd)) SendMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
            }
            break;
        default: {
            // SW_SHOW and SW_SHOWNA leave a minimized window minimized; other commands that end up
            // here, such as SW_RESTORE, bring back the saved rectangle.
            const bool restoring = w->minimized && command != SW_SHOWNA && command != SW_SHOW;
            if (!wasVisible) {
                w->style |= WS_VISIBLE;
                ui::invalidateTree(*w, true);
                SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
            }
            if (Window* again = m.liveWindow(hwnd); again && restoring) {
                again->minimized = false;
                again->rect = again->restore;
                ui::sendMoveSize(hwnd, true, true);
            }
            // Comes after restoring, so the window already has its real rectangle when WM_ACTIVATE
            // arrives. A window that was visible before is activated too.
            if (command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && IsWindow(hwnd) &&
                !(m.window(hwnd)->style & WS_CHILD))
                SetActiveWindow(hwnd);
            break;
        }
    }
    m.wake();
    m.changed();
    return wasVisible;
}

// Every window from this one up to its top level must have WS_VISIBLE. A child whose parent can't
// be found counts as hidden.
BOOL IsWindowVisible(HWND hwnd) {
    auto& m = model();
    for (Window* w = m.liveWindow(hwnd); w;) {
        if (!(w->style & WS_VISIBLE)) return FALSE;
        if (!(w->style & WS_CHILD)) return TRUE;
        w = m.window(w->parent);
    }
    return FALSE;
}

BOOL IsIconic(HWND hwnd) {
    Window* w = model().liveWindow(hwnd);
    return w && w->minimized ? TRUE : FALSE;
}

// Builds the new rectangle from the old one, then applies z-order, geometry and visibility in that
// order. Coordinates are in the parent's client area for a child and on the screen otherwise.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    auto& m = model();
    Window* w = m.liveWindow(hwnd);
    if (!w) return FALSE;
    const RECT old = w->rect;
    RECT r = old;
    if (!(flags & SWP_NOMOVE)) {
        r.right = x + (old.right - old.left);
        r.bottom = y + (old.bottom - old.top);
        r.left = x;
        r.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        // Measured from r, which already holds the new position. From {10,10,110,60}, a call with
        // x 20, y 30, cx 50, cy 40 first gives {20,30,120,80} and then {20,30,70,70}.
        r.right = r.left + std::max(cx, 0);
        r.bottom = r.top + std::max(cy, 0);
    }
    if (!(flags & SWP_NOZORDER)) ui::restack(hwnd, insertAfter);
    w->rect = r;
    // Compared by result and not by flags, so a call that repeats the current geometry sends
    // neither WM_MOVE nor WM_SIZE.
    const bool moved = r.left != old.left || r.top != old.top;
    const bool sized = (r.right - r.left) != (old.right - old.left) ||
                       (r.bottom - r.top) != (old.bottom - old.top);
    if ((moved || sized) && !(flags & SWP_NOREDRAW)) ui::invalidateTree(*w, true);
    if (moved || sized) ui::sendMoveSize(hwnd, moved, sized);
    // SW_SHOWNA shows the window without making it active.
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    m.changed();
    return TRUE;
}

// The null insertAfter would mean HWND_TOP; SWP_NOZORDER keeps the window where it is in the
// order.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

namespace {

// The desktop's rectangle, window and client alike, is the screen's.
bool screenRectOfDesktop(HWND hwnd, RECT* rect) {
    if (hwnd != GetDesktopWindow()) return false;
    *rect = RECT{0, 0, model().screenW, model().screenH};
    return true;
}

}  // namespace

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    if (!rect) return FALSE;
    if (screenRectOfDesktop(hwnd, rect)) return TRUE;
    Window* w = model().window(hwnd);
    if (!w) return FALSE;
    *rect = ui::windowRectOnScreen(*w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    if (!rect) return FALSE;
    if (screenRectOfDesktop(hwnd, rect)) return TRUE;
    Window* w = model().window(hwnd);
    if (!w) return FALSE;
    // The off-screen rectangle of a minimized window still has a size, so the empty client area
    // has to be given explicitly.
    if (w->minimized) {
        *rect = RECT{};
        return TRUE;
    }
    // The result starts at 0,0, because client coordinates are counted from the client area's own
    // corner.
    const RECT c = ui::clientRectOf(*w);
    *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    Window* w = model().window(hwnd);
    if (!w || !point) return FALSE;
    const POINT o = ui::clientOriginOnScreen(*w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    Window* w = model().window(hwnd);
    if (!w || !point) return FALSE;
    const POINT o = ui::clientOriginOnScreen(*w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

// Shifts points by the distance between the two client origins; a null window stands for the
// screen, with its origin at 0,0. From origin (100,50) to (30,20) the shift is (70,30), so (5,5)
// becomes (75,35). The shift is also returned, x in the low word and y in the high word.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    POINT a{}, b{};
    if (from) ClientToScreen(from, &a);
    if (to) ClientToScreen(to, &b);
    for (UINT i = 0; i < count; ++i) {
        points[i].x += a.x - b.x;
        points[i].y += a.y - b.y;
    }
    return MAKELONG(static_cast<WORD>(a.x - b.x), static_cast<WORD>(a.y - b.y));
}

// Given a child, it raises the top-level window that contains it; the order among the siblings
// stays as it is.
BOOL BringWindowToTop(HWND hwnd) {
    auto& m = model();
    HWND top = ui::topLevelOf(hwnd);
    if (!top || !m.liveWindow(top)) return FALSE;
    std::erase(m.topLevel, top);
    m.topLevel.push_back(top);
    m.changed();
    return TRUE;
}

BOOL SetForegroundWindow(HWND hwnd) {
    if (!IsWindow(hwnd)) return FALSE;
    BringWindowToTop(hwnd);
    SetActiveWindow(ui::topLevelOf(hwnd));
    return TRUE;
}

HWND GetForegroundWindow() {
    return model().active;
}
HWND GetActiveWindow() {
    return model().active;
}

// Activation belongs to top-level windows, so a child activates the one that contains it. Null
// leaves no window active. Returns the window that was active before.
HWND SetActiveWindow(HWND hwnd) {
    auto& m = model();
    HWND top = hwnd ? ui::topLevelOf(hwnd) : nullptr;
    if (hwnd && !m.liveWindow(top)) return nullptr;
    HWND old = m.active;
    if (old == top) return old;
    // Switched before the messages go out, so handlers that ask for the active window already see
    // the new one. The early return above keeps a repeated call from sending them again.
    m.active = top;
    if (old && IsWindow(old))
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(top));
    if (top && IsWindow(top))
        SendMessage(top, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    return old;
}

// The new focus is stored before WM_KILLFOCUS is sent, so the window losing it can already see
// where it goes. Null takes the focus away from every window.
HWND SetFocus(HWND hwnd) {
    auto& m = model();
    if (hwnd && !m.liveWindow(hwnd)) return nullptr;
    HWND old = m.focus;
    if (old == hwnd) return old;
    m.focus = hwnd;
    if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus elsewhere. In that case this window must
    // not be told that it has it.
    if (hwnd && m.focus == hwnd) {
        HWND top = ui::topLevelOf(hwnd);
        // Focus inside another top-level window makes that window the active one as well.
        if (m.active != top) {
            HWND prev = m.active;
            m.active = top;
            if (prev && IsWindow(prev))
                SendMessage(prev, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(top));
        }
        SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    m.changed();
    return old;
}

HWND GetFocus() {
    return model().focus;
}

// The rectangle is ignored: invalidation covers the whole window. A null handle marks every window
// in the table.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL erase) {
    auto& m = model();
    if (!hwnd) {
        for (auto& [t, w] : m.windows) {
            w->invalid = true;
            w->erase = w->erase || erase;
        }
        m.wake();
        return TRUE;
    }
    Window* w = m.liveWindow(hwnd);
    if (!w) return FALSE;
    w->invalid = true;
    w->erase = w->erase || erase;
    m.wake();
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    Window* w = model().liveWindow(hwnd);
    if (!w) return FALSE;
    // Paints at once, without waiting for the message loop, but only if something is pending and
    // no ancestor is hidden.
    if (w->invalid && IsWindowVisible(hwnd)) {
        SendMessage(hwnd, WM_PAINT, 0, 0);
        // Cleared even if the handler didn't do so itself, so the same invalidation isn't painted
        // again.
        if (Window* again = model().window(hwnd)) again->invalid = false;
    }
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT*, void*, UINT flags) {
    auto& m = model();
    Window* w = m.liveWindow(hwnd);
    if (!w) return FALSE;
    const bool erase = (flags & RDW_ERASE) != 0;
    // Invalidation comes before the immediate update, since UpdateWindow skips windows that aren't
    // marked.
    if (flags & RDW_INVALIDATE) {
        if (flags & RDW_ALLCHILDREN)
            ui::invalidateTree(*w, erase);
        else
            InvalidateRect(hwnd, nullptr, erase);
    }
    if (flags & RDW_UPDATENOW) {
        // Paints a parent before its children. The child list is copied because a paint handler
        // may change it.
        std::function<void(HWND)> update = [&](HWND h) {
            UpdateWindow(h);
            if (flags & RDW_ALLCHILDREN)
                if (Window* x = m.window(h))
                    for (HWND c : std::vector<HWND>(x->children)) update(c);
        };
        update(hwnd);
    }
    m.wake();
    return TRUE;
}

// Frame, caption and menu sizes are the same constants that clientRectOf uses, so a program that
// computes a window size from them gets a matching client area. An index without a case gives 0.
int GetSystemMetrics(int index) {
    auto& m = model();
    switch (index) {
        case SM_CXSCREEN:
            return m.screenW;
        case SM_CYSCREEN:
            return m.screenH;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return ui::kFrame;
        case SM_CYCAPTION:
            return ui::kCaption;
        case SM_CYMENU:
            return ui::kMenuBar;
        case SM_CXICON:
        case SM_CYICON:
            return 32;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16;
        default:
            return 0;
    }
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    *point = model().cursor;
    return TRUE;
}

// Only stores the position; no mouse message is sent.
BOOL SetCursorPos(int x, int y) {
    model().cursor = POINT{x, y};
    return TRUE;
}

// Makes no sound but records the type in the model.
BOOL MessageBeep(UINT type) {
    model().beeps.push_back(type);
    return TRUE;
}

}  // namespace win32
