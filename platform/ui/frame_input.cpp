// What a top-level window's frame does with the mouse: a press raises and
// activates it, a caption drag moves it, the system menu's items become
// WM_SYSCOMMAND.
#include <algorithm>

#include "platform/ui/model.h"

namespace ui {

namespace {

// Linear search is enough for the short window lists used here; raiseAndActivate calls it to keep
// each handle once.
bool contains(const std::vector<HWND>& list, HWND h) {
    return std::find(list.begin(), list.end(), h) != list.end();
}

// The command's item in the window's system menu, made as Windows makes it
// on first use.
const MenuItem* systemMenuItem(HWND h, WPARAM command) {
    Menu* menu = model().menu(GetSystemMenu(h, FALSE));
    if (!menu) return nullptr;
    for (const MenuItem& it : menu->items)
        if (!it.popup && !(it.flags & MF_SEPARATOR) && it.id == command) return &it;
    return nullptr;
}

// Gives the window both menu messages first, as when a menu opens, so its handlers can grey or
// change items before the choice is judged.
void chooseSystemCommand(HWND h, WPARAM command) {
    auto& m = model();
    HMENU sys = GetSystemMenu(h, FALSE);
    SendMessage(h, WM_INITMENU, reinterpret_cast<WPARAM>(sys), 0);
    SendMessage(h, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sys), MAKELPARAM(0, TRUE));
    // Handlers of the two messages may destroy the window or edit the menu, so the handle is
    // tested and the item looked up only now.
    const MenuItem* it = IsWindow(h) ? systemMenuItem(h, command) : nullptr;
    if (!it || (it->flags & (MF_GRAYED | MF_DISABLED)) ||
        !systemCommandApplies(*m.window(h), command)) {
        ++m.refused;
        return;
    }
    // Posted, not sent, so the command runs from the message queue after this call has returned.
    PostMessage(h, WM_SYSCOMMAND, command, 0);
}

}  // namespace

const std::vector<SystemMenuItem>& defaultSystemMenu() {
    // The close text is split after \xDF because the following e is a hex digit and would be read
    // as part of the escape.
    static const std::vector<SystemMenuItem> items{
        {MF_STRING, SC_RESTORE, "&Wiederherstellen"},
        {MF_STRING, SC_MINIMIZE, "Mi&nimieren"},
        {MF_SEPARATOR, 0, nullptr},
        {MF_STRING, SC_CLOSE,
         "&Schlie\xDF"
         "en\tAlt+F4"},
    };
    return items;
}

bool systemCommandApplies(const Window& w, WPARAM command) {
    if (command == SC_RESTORE) return w.minimized;
    if (command == SC_MINIMIZE) return !w.minimized && (w.style & WS_MINIMIZEBOX);
    return true;
}

void raiseAndActivate(HWND top) {
    auto& m = model();
    if (!m.liveWindow(top)) return;
    // The window and those it owns, at any depth.
    std::vector<HWND> lifted{top};
    // The list grows while it is scanned, so it is walked by index. If A owns B and B owns C, it
    // goes from A to A, B to A, B, C; the contains test ends the walk even if owners form a ring.
    for (size_t i = 0; i < lifted.size(); ++i)
        for (HWND h : m.topLevel)
            if (Window* o = m.window(h); o && o->owner == lifted[i] && !contains(lifted, h))
                lifted.push_back(h);
    std::vector<HWND> order;
    for (HWND h : m.topLevel)
        if (!contains(lifted, h)) order.push_back(h);
    // The back of topLevel is the top of the screen. With A owning B, the order B, A, X becomes X,
    // A, B: owned windows end above their owner and keep their order among themselves.
    order.push_back(top);
    for (HWND h : m.topLevel)
        if (h != top && contains(lifted, h)) order.push_back(h);
    if (order != m.topLevel) {
        m.topLevel = std::move(order);
        m.changed();
    }
    SetActiveWindow(top);
}

// Prefers the owner, else takes the topmost usable window; when none qualifies, the activation is
// left as it is.
void activateAfter(HWND leaving, HWND owner) {
    auto& m = model();
    auto usable = [&](HWND h) {
        Window* w = m.liveWindow(h);
        return w && h != leaving && w->kind != Builtin::MenuTracker && !w->minimized &&
               (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
    };
    HWND next = owner && usable(owner) ? owner : nullptr;
    for (auto it = m.topLevel.rbegin(); !next && it != m.topLevel.rend(); ++it)
        if (usable(*it)) next = *it;
    if (next) SetActiveWindow(next);
}

LRESULT frameInput(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& m = model();
    switch (message) {
        case UIM_ACTIVATE:
            // Activation can run handlers that destroy h, hence the IsWindow test that follows.
            raiseAndActivate(h);
            // A window activated without a focus of its own takes the keys itself.
            if (IsWindow(h) && m.focus != h && !IsChild(h, m.focus)) SetFocus(h);
            return 0;
        case UIM_MOVE:
            // The casts to short keep negative positions: a low word of 0xFFF6 means -10, not
            // 65526.
            SetWindowPos(h, nullptr, static_cast<short>(LOWORD(static_cast<DWORD>(lParam))),
                         static_cast<short>(HIWORD(static_cast<DWORD>(lParam))), 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        case UIM_SYSMENU:
            chooseSystemCommand(h, wParam);
            return 0;
        default:
            return 0;
    }
}

}  // namespace ui
