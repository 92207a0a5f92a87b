/*
 * Lets tests write window and dialog procedures as std::function objects, although the window
 * class and the dialog calls take plain function pointers. For windows a table maps each handle to
 * its function; for dialogs a pointer to the handler travels through the init parameter into the
 * dialog's own slot. The table and `pending` are shared by the whole process, so windows must be
 * made one at a time.
 */
#include "platform/ui/tests/ui_fixture.h"

#include <map>

namespace uitest {

namespace {
std::map<HWND, std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>>& procs() {
    static std::map<HWND, std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>> table;
    return table;
}
// Holds the function during CreateWindowEx, whose first messages arrive before the handle is known
// to the caller.
std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> pending;

LRESULT functionProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto it = procs().find(h);
    if (it == procs().end() && pending) it = procs().emplace(h, std::move(pending)).first;
    if (it == procs().end()) return DefWindowProc(h, msg, wp, lp);
    // A copy, because the entry is erased on WM_NCDESTROY before the function gets that last
    // message.
    auto fn = it->second;
    if (msg == WM_NCDESTROY) procs().erase(h);
    return fn(h, msg, wp, lp);
}
}  // namespace

HWND makeWindow(std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> proc, const char* title) {
    // Classes belong to the desktop; a second registration in one test fails harmlessly.
    WNDCLASSA wc;
    wc.lpfnWndProc = functionProc;
    wc.lpszClassName = "uitest";
    RegisterClass(&wc);
    pending = std::move(proc);
    HWND h = CreateWindowEx(0, "uitest", title, WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr,
                            nullptr, nullptr, nullptr);
    pending = nullptr;
    return h;
}

INT_PTR handlerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Messages that come before WM_INITDIALOG find the slot empty and are answered with FALSE.
    if (msg == WM_INITDIALOG) SetWindowLongPtr(h, DWLP_USER, lp);
    auto* handler = reinterpret_cast<DialogHandler*>(GetWindowLongPtr(h, DWLP_USER));
    if (!handler || !handler->fn) return FALSE;
    return handler->fn(h, msg, wp, lp);
}

INT_PTR runDialog(const DialogTemplate& t, HWND owner, DialogHandler& handler) {
    return DialogBoxIndirectParam(nullptr, &t, owner, handlerProc,
                                  reinterpret_cast<LPARAM>(&handler));
}

// Returns while the dialog is still open, so `handler` must outlive the dialog and not just this
// call.
HWND createDialog(const DialogTemplate& t, HWND owner, DialogHandler& handler) {
    return CreateDialogIndirectParam(nullptr, &t, owner, handlerProc,
                                     reinterpret_cast<LPARAM>(&handler));
}

std::string commandName(WORD code, const char* kind) {
    static const std::map<std::pair<std::string, WORD>, const char*> names = {
        {{"combo", CBN_SELCHANGE}, "SELCHANGE"},       {{"combo", CBN_DROPDOWN}, "DROPDOWN"},
        {{"combo", CBN_CLOSEUP}, "CLOSEUP"},           {{"combo", CBN_SELENDOK}, "SELENDOK"},
        {{"combo", CBN_SELENDCANCEL}, "SELENDCANCEL"}, {{"combo", CBN_SETFOCUS}, "SETFOCUS"},
        {{"combo", CBN_KILLFOCUS}, "KILLFOCUS"},       {{"combo", CBN_EDITCHANGE}, "EDITCHANGE"},
        {{"combo", CBN_EDITUPDATE}, "EDITUPDATE"},
    };
    // Codes missing from the table, or any kind other than "combo", come out as decimal numbers.
    auto it = names.find({kind, code});
    return it == names.end() ? std::to_string(code) : it->second;
}

}  // namespace uitest
