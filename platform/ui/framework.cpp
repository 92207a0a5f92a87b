/*
 * Binds C++ objects to window handles, so that a window's messages arrive as virtual calls and map
 * handlers. Messages enter through frameworkWindowProc for plain and subclassed windows,
 * dialogThunk for dialogs and pageThunk for property pages, and the object is found through the
 * window's object pointer. From there they pass through windowProc, the map in dispatch and, when
 * nothing took them, defaultProc. Where the creating call hands over no object pointer, gCreating
 * and gCreatingSheet hold it until the first message or callback claims it, so they are set
 * directly before that call.
 */
#include "platform/ui/framework.h"

#include "platform/ui/model.h"

namespace ui {

namespace {

Wnd* gCreating = nullptr;                 // the window being made by Wnd::create
PropertySheet* gCreatingSheet = nullptr;  // the sheet inside PropertySheet::doModal
constexpr const char* kFrameworkClass = "TarnetFrameworkWnd";

}  // namespace

// The first message of a window made by Wnd::create finds no object yet and claims the one in
// gCreating, so even the creation messages reach its handlers.
LRESULT frameworkWindowProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    Wnd* w = Wnd::fromHandle(h);
    if (!w && gCreating) {
        w = gCreating;
        // Cleared before the message is dispatched; otherwise another window created by a handler
        // would be bound to the same object.
        gCreating = nullptr;
        w->bind(h);
        w->previous_ = DefWindowProc;
    }
    if (!w) return DefWindowProc(h, message, wParam, lParam);
    const LRESULT r = w->windowProc(message, wParam, lParam);
    // A handler may have unbound or deleted the object, so the binding is looked up again before w
    // is used. postNcDestroy may delete the object too, so nothing touches w after it.
    if (message == WM_NCDESTROY && Wnd::fromHandle(h) == w) {
        w->unbind();
        w->postNcDestroy();
    }
    return r;
}

// ---- Wnd

Wnd::~Wnd() {
    // A dialog bound by dialogThunk has no saved procedure, so it is only unbound.
    if (hwnd_ && IsWindow(hwnd_)) {
        // The object goes first: the window goes back to its own procedure.
        if (previous_) SetWindowLongPtr(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        unbind();
    }
}

// Uses currentOrNull, so asking while no desktop exists gives null, the same answer as for an
// unknown or unbound window.
Wnd* Wnd::fromHandle(HWND h) {
    Desktop* d = Desktop::currentOrNull();
    Window* w = d ? d->impl().window(h) : nullptr;
    return w ? static_cast<Wnd*>(w->object) : nullptr;
}

// The link has two ends, hwnd_ here and object in the window; bind and unbind change both
// together.
void Wnd::bind(HWND h) {
    hwnd_ = h;
    if (Window* w = model().window(h)) w->object = this;
}

// The window's pointer is cleared only if it still names this object, so a later binding by
// another object survives.
void Wnd::unbind() {
    if (Window* w = model().window(hwnd_); w && w->object == this) w->object = nullptr;
    hwnd_ = nullptr;
}

// Refuses when either side is bound already, since an object holds one handle and a window one
// object.
bool Wnd::subclass(HWND h) {
    if (hwnd_ || !IsWindow(h) || fromHandle(h)) return false;
    // Bound before the procedure is swapped, so that the first message through frameworkWindowProc
    // finds its object.
    bind(h);
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(frameworkWindowProc)));
    return true;
}

// Half of the spare room goes to each side: a window 200 wide over an area from 0 to 800 lands at
// 300. A reference without a rectangle falls back to the desktop.
bool Wnd::centerWindow(HWND reference) {
    RECT own{}, area{};
    if (!hwnd_ || !GetWindowRect(hwnd_, &own)) return false;
    if (!reference || !GetWindowRect(reference, &area)) GetWindowRect(GetDesktopWindow(), &area);
    const int width = own.right - own.left, height = own.bottom - own.top;
    POINT at{area.left + (area.right - area.left - width) / 2,
             area.top + (area.bottom - area.top - height) / 2};
    // The position was worked out in screen coordinates, but SetWindowPos takes a child's position
    // relative to its parent's client area.
    if (GetWindowLongPtr(hwnd_, GWL_STYLE) & WS_CHILD) ScreenToClient(GetParent(hwnd_), &at);
    return SetWindowPos(hwnd_, nullptr, at.x, at.y, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

bool Wnd::create(const char* className, const char* title, DWORD style, int x, int y, int width,
                 int height, HWND parent, int id) {
    if (hwnd_) return false;
    // Without a class name the framework's own class is used and the object is bound from the
    // first message on. With a named class it is bound only after CreateWindowEx returns, so its
    // handlers do not see the creation messages.
    if (!className) {
        WNDCLASSA wc;
        wc.lpfnWndProc = frameworkWindowProc;
        wc.lpszClassName = kFrameworkClass;
        RegisterClass(&wc);  // once per desktop; later calls fail harmlessly
        gCreating = this;
        HWND h =
            CreateWindowEx(0, kFrameworkClass, title, style, x, y, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
        // Cleared again in case creation failed before any message claimed the object; a stale
        // pointer would be bound to the next unbound window.
        gCreating = nullptr;
        return h != nullptr;
    }
    HWND h = CreateWindowEx(0, className, title, style, x, y, width, height, parent,
                            reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    return h && subclass(h);
}

bool Wnd::destroy() {
    return hwnd_ && DestroyWindow(hwnd_);
}

// One handler per message: adding a second replaces the first. The command and notification maps
// work the same way.
void Wnd::onMessage(UINT message, MessageHandler handler) {
    messages_[message] = std::move(handler);
}

// The key -1 cannot clash with a real notification code, because a WORD ranges from 0 to 65535.
void Wnd::onCommand(WORD id, std::function<void()> handler) {
    commands_[{id, -1}] = std::move(handler);
}

void Wnd::onCommand(WORD id, WORD code, std::function<void()> handler) {
    commands_[{id, code}] = std::move(handler);
}

void Wnd::onNotify(int id, UINT code, std::function<LRESULT(NMHDR*)> handler) {
    notifications_[{id, code}] = std::move(handler);
}

// Goes from the most specific handler to the most general: command with its code, command with any
// code, notification, then the plain message. A command or notification nobody claimed can still
// reach a WM_COMMAND or WM_NOTIFY handler added with onMessage.
bool Wnd::dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_COMMAND) {
        const WORD id = LOWORD(wParam), code = HIWORD(wParam);
        auto it = commands_.find({id, code});
        if (it == commands_.end()) it = commands_.find({id, -1});
        if (it != commands_.end()) {
            auto handler = it->second;  // the handler may change the map
            handler();
            result = 0;
            return true;
        }
    }
    if (message == WM_NOTIFY && lParam) {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        auto it = notifications_.find({static_cast<int>(hdr->idFrom), hdr->code});
        if (it != notifications_.end()) {
            auto handler = it->second;
            result = handler(hdr);
            return true;
        }
    }
    auto it = messages_.find(message);
    if (it != messages_.end()) {
        auto handler = it->second;
        result = handler(wParam, lParam);
        return true;
    }
    return false;
}

LRESULT Wnd::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT r = 0;
    if (dispatch(message, wParam, lParam, r)) return r;
    return defaultProc(message, wParam, lParam);
}

LRESULT Wnd::defaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return previous_ ? CallWindowProc(previous_, hwnd_, message, wParam, lParam)
                     : DefWindowProc(hwnd_, message, wParam, lParam);
}

// ---- Dialog

Dialog::Dialog(WORD templateId, HINSTANCE resources)
    : templateId_(templateId), resources_(resources) {}

Dialog::Dialog(const DialogTemplate* tmpl, HINSTANCE resources)
    : tmpl_(tmpl), resources_(resources) {}

// A template given directly wins over the id; otherwise the id is looked up in the module, giving
// null when the module has no resources.
const DialogTemplate* Dialog::dialogTemplate() const {
    if (tmpl_) return tmpl_;
    const ModuleResources* r = resourcesOf(resources_);
    return r ? findDialog(*r, templateId_) : nullptr;
}

// The creating calls pass the object as the init parameter, which arrives as the lParam of
// WM_INITDIALOG. Messages that come before it have no object and are answered FALSE, leaving them
// to the dialog manager.
INT_PTR Dialog::dialogThunk(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* d = static_cast<Dialog*>(Wnd::fromHandle(h));
    if (!d && message == WM_INITDIALOG) {
        d = reinterpret_cast<Dialog*>(lParam);
        d->bind(h);
    }
    if (!d) return FALSE;
    const INT_PTR r = d->handle(message, wParam, lParam);
    if (message == WM_NCDESTROY && Wnd::fromHandle(h) == d) {
        d->unbind();
        d->postNcDestroy();
    }
    return r;
}

// Turns the result of windowProc into a dialog procedure's answer. defaultProc raises unhandled_
// when nothing took the message, and that becomes FALSE.
INT_PTR Dialog::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // A handler may send this dialog another message and so re-enter here. Saving and restoring
    // the flag keeps the inner message's outcome from changing the outer one's.
    const bool saved = unhandled_;
    unhandled_ = false;
    const LRESULT r = windowProc(message, wParam, lParam);
    const bool unhandled = unhandled_;
    unhandled_ = saved;
    if (unhandled) return FALSE;
    // The answer to WM_INITDIALOG is returned directly, because there it decides whether the
    // dialog manager sets the default focus.
    if (message == WM_INITDIALOG) return r;
    // The handler may have ended the binding, which leaves no window to store the result in.
    if (hwnd_) SetWindowLongPtr(hwnd_, DWLP_MSGRESULT, r);
    return TRUE;
}

// WM_INITDIALOG goes straight to onInitDialog and never reaches the map. For other messages the
// map comes first, so a command handler for IDOK replaces the call of onOK.
LRESULT Dialog::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return onInitDialog();
    LRESULT r = 0;
    if (dispatch(message, wParam, lParam, r)) return r;
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == IDOK) {
            onOK();
            return 0;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            onCancel();
            return 0;
        }
    }
    return defaultProc(message, wParam, lParam);
}

LRESULT Dialog::defaultProc(UINT, WPARAM, LPARAM) {
    unhandled_ = true;  // the dialog manager's own handling then runs
    return 0;
}

INT_PTR Dialog::doModal(HWND owner) {
    if (hwnd_) return -1;
    modal_ = true;
    const LPARAM self = reinterpret_cast<LPARAM>(this);
    const INT_PTR r =
        tmpl_ ? DialogBoxIndirectParam(resources_, tmpl_, owner, dialogThunk, self)
              : DialogBoxParam(resources_, MAKEINTRESOURCE(templateId_), owner, dialogThunk, self);
    modal_ = false;
    return r;
}

bool Dialog::createModeless(HWND owner) {
    if (hwnd_) return false;
    modal_ = false;
    const LPARAM self = reinterpret_cast<LPARAM>(this);
    HWND h = tmpl_ ? CreateDialogIndirectParam(resources_, tmpl_, owner, dialogThunk, self)
                   : CreateDialogParam(resources_, MAKEINTRESOURCE(templateId_), owner, dialogThunk,
                                       self);
    // Shown explicitly, since the template need not carry WS_VISIBLE.
    if (h) ShowWindow(h, SW_SHOW);
    return h != nullptr;
}

void Dialog::endDialog(INT_PTR result) {
    if (hwnd_) EndDialog(hwnd_, result);
}

// ---- PropertyPage

PropertyPage::PropertyPage(WORD templateId, HINSTANCE resources, const char* title)
    : Dialog(templateId, resources), title_(title) {}

PropertyPage::PropertyPage(const DialogTemplate* tmpl, HINSTANCE resources, const char* title)
    : Dialog(tmpl, resources), title_(title) {}

// For a page, the lParam of WM_INITDIALOG is the PROPSHEETPAGE, whose own lParam holds the object.
// Binding here first keeps dialogThunk from taking the structure's address for a Dialog.
INT_PTR PropertyPage::pageThunk(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG && !Wnd::fromHandle(h)) {
        auto* page =
            reinterpret_cast<PropertyPage*>(reinterpret_cast<PROPSHEETPAGEA*>(lParam)->lParam);
        page->bind(h);
    }
    return dialogThunk(h, message, wParam, lParam);
}

// Describes the page for the sheet, with the same preference as dialogTemplate: a direct template
// before the id. The object travels in lParam, where pageThunk picks it up.
HPROPSHEETPAGE PropertyPage::makeHandle() {
    PROPSHEETPAGEA psp;
    psp.hInstance = resources_;
    if (tmpl_) {
        psp.dwFlags |= PSP_DLGINDIRECT;
        psp.pResource = tmpl_;
    } else {
        psp.pszTemplate = MAKEINTRESOURCE(templateId_);
    }
    if (title_) {
        psp.dwFlags |= PSP_USETITLE;
        psp.pszTitle = title_;
    }
    psp.pfnDlgProc = pageThunk;
    psp.lParam = reinterpret_cast<LPARAM>(this);
    handle_ = CreatePropertySheetPage(&psp);
    return handle_;
}

void PropertyPage::setModified(bool changed) {
    if (hwnd_)
        SendMessage(sheetWindow(), changed ? PSM_CHANGED : PSM_UNCHANGED,
                    reinterpret_cast<WPARAM>(hwnd_), 0);
}

// The sheet's notifications are answered before the map is asked, so an onNotify handler for one
// of the codes below is not called; other codes go on to Dialog::windowProc.
LRESULT PropertyPage::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && lParam) {
        const UINT code = reinterpret_cast<NMHDR*>(lParam)->code;
        switch (code) {
            case PSN_SETACTIVE:
                return onSetActive() ? 0 : -1;
            case PSN_KILLACTIVE:
                // The virtual says whether to go on, while the notification wants TRUE to hold the
                // page back, so the answer is inverted. PSN_QUERYCANCEL and PSN_WIZFINISH do the
                // same.
                return onKillActive() ? FALSE : TRUE;
            case PSN_APPLY:
                return onApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
            case PSN_RESET:
                onReset();
                return 0;
            case PSN_QUERYCANCEL:
                return onQueryCancel() ? FALSE : TRUE;
            case PSN_WIZBACK:
                return onWizardBack();
            case PSN_WIZNEXT:
                return onWizardNext();
            case PSN_WIZFINISH:
                return onWizardFinish() ? FALSE : TRUE;
            case PSN_HELP:
                // Sent as a command with code 0, so a handler added with onCommand for kIdHelp
                // receives it.
                SendMessage(hwnd_, WM_COMMAND, kIdHelp, 0);
                return 0;
            default:
                break;
        }
    }
    // Map handlers still get these commands, but Dialog::windowProc is bypassed, as its onOK and
    // onCancel would call EndDialog on the page.
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        // A page does not end anything: its sheet does.
        LRESULT r = 0;
        if (dispatch(message, wParam, lParam, r)) return r;
        return defaultProc(message, wParam, lParam);
    }
    return Dialog::windowProc(message, wParam, lParam);
}

// ---- PropertySheet

PropertySheet::PropertySheet(const char* caption, HWND parent, int startPage)
    : caption_(caption ? caption : ""), parent_(parent), startPage_(startPage) {}

PropertySheet::~PropertySheet() = default;

// The sheet keeps plain pointers and never deletes a page, so pages must outlive their use in it.
// Null and duplicates are ignored; a running sheet gets the page at once, otherwise doModal makes
// its handle.
void PropertySheet::addPage(PropertyPage* page) {
    if (!page || pageIndex(page) >= 0) return;
    page->sheet_ = this;
    pages_.push_back(page);
    if (hwnd_) send(PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(page->makeHandle()));
}

void PropertySheet::removePage(PropertyPage* page) {
    removePage(pageIndex(page));
}

void PropertySheet::removePage(int index) {
    if (index < 0 || index >= pageCount()) return;
    PropertyPage* page = pages_[index];
    // Sent while pages_ still holds the page, so the index matches the sheet's order and the page
    // can still find its sheet during the call.
    if (hwnd_) send(PSM_REMOVEPAGE, static_cast<WPARAM>(index), 0);
    pages_.erase(pages_.begin() + index);
    page->sheet_ = nullptr;
    page->handle_ = nullptr;
}

PropertyPage* PropertySheet::page(int index) const {
    return index >= 0 && index < pageCount() ? pages_[index] : nullptr;
}

int PropertySheet::pageIndex(const PropertyPage* page) const {
    for (int i = 0; i < pageCount(); ++i)
        if (pages_[i] == page) return i;
    return -1;
}

// Before the sheet has a window this is the chosen start page. Afterwards the current page's
// handle is matched; pages not yet created have no window and are passed over.
PropertyPage* PropertySheet::activePage() const {
    if (!hwnd_) return page(startPage_);
    auto current = reinterpret_cast<HWND>(send(PSM_GETCURRENTPAGEHWND));
    for (PropertyPage* p : pages_)
        if (p->hwnd() && p->hwnd() == current) return p;
    return nullptr;
}

int PropertySheet::activeIndex() const {
    return pageIndex(activePage());
}

// Without a window the index is only stored, and the result says whether it names a page at
// present. doModal turns a negative start into 0.
bool PropertySheet::setActivePage(int index) {
    if (!hwnd_) {
        startPage_ = index;
        return index >= 0 && index < pageCount();
    }
    return send(PSM_SETCURSEL, static_cast<WPARAM>(index), 0) != 0;
}

bool PropertySheet::setActivePage(PropertyPage* page) {
    return setActivePage(pageIndex(page));
}

// The callback gets no object pointer, so it takes the sheet from gCreatingSheet. The pointer is
// cleared before onInitDialog, which may itself run another sheet.
int PropertySheet::sheetCallback(HWND h, UINT message, LPARAM) {
    if (message == PSCB_INITIALIZED && gCreatingSheet) {
        PropertySheet* sheet = gCreatingSheet;
        gCreatingSheet = nullptr;
        sheet->subclass(h);
        sheet->onInitDialog();
    }
    return 0;
}

INT_PTR PropertySheet::doModal() {
    if (hwnd_ || pages_.empty()) return -1;
    std::vector<HPROPSHEETPAGE> handles;
    for (PropertyPage* p : pages_) handles.push_back(p->makeHandle());
    PROPSHEETHEADERA psh;
    // Without PSH_USECALLBACK the callback would not be called and the sheet window would never be
    // bound to this object.
    psh.dwFlags = flags_ | PSH_USECALLBACK | (wizard_ ? PSH_WIZARD : 0);
    psh.hwndParent = parent_;
    psh.pszCaption = caption_.c_str();
    psh.nPages = static_cast<UINT>(handles.size());
    psh.nStartPage = static_cast<UINT>(startPage_ < 0 ? 0 : startPage_);
    psh.phpage = handles.data();
    psh.pfnCallback = sheetCallback;
    gCreatingSheet = this;
    const INT_PTR r = win32::PropertySheet(&psh);
    // Cleared in case the sheet could not start and the callback never claimed it.
    gCreatingSheet = nullptr;
    // The page handles belong to the run that just ended; the next one makes new ones.
    for (PropertyPage* p : pages_) p->handle_ = nullptr;
    return r;
}

}  // namespace ui
