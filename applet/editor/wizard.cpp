/*
 * Runs property-sheet pages as a wizard: pages are added in order, the sheet runs modally, and its
 * callback subclasses the new sheet window and then places it. Each page object travels in its
 * page's lParam, is bound to its window at WM_INITDIALOG and from then on answers the sheet's
 * notifications through virtual methods. An OK command on the sheet goes through the same leave
 * check as Finish. Window places are kept under the current adapter's base key, so without an
 * adapter none is read or stored.
 */
#include "applet/editor/wizard.h"

#include "adapter/lib/profile_store.h"
#include "applet/applet_state.h"
#include "applet/editor/dialog_ids.h"
#include "applet/editor/help.h"
#include "applet/messages.h"
#include "applet/store_layout.h"

namespace applet {

using namespace win32;

namespace {

constexpr DWORD kPageFlags = PSP_USETITLE | PSP_HASHELP | PSP_HIDEHEADER;  // 0x828
constexpr DWORD kSheetFlags = PSH_USEICONID | PSH_WIZARD | PSH_NOAPPLYNOW | PSH_USECALLBACK |
                              PSH_HASHELP | PSH_WIZARDCONTEXTHELP;  // 0x13A4
// The page flags add up as 0x8 + 0x20 + 0x800. PSH_USECALLBACK must stay in the sheet's set:
// without it sheetCallback is not called, and the sheet gets neither its frame nor its place.
static_assert(kPageFlags == 0x828 && kSheetFlags == 0x13A4);

constexpr const char* kXPos = "X_POS";
constexpr const char* kYPos = "Y_POS";

struct Place {
    LONG left = 0, top = 0;
};
Place lastPlace;

}  // namespace

// ---- CWizardPage

CWizardPage::CWizardPage(WORD dialogId, uint32_t helpContext)
    : ui::Dialog(dialogId, appletState().resourceInstance), helpContext_(helpContext) {}

WORD CWizardPage::titleId() const {
    return IDS_PAGE_TITLE;
}

void CWizardPage::attach(HWND page) {
    bind(page);
}

INT_PTR CWizardPage::pageProc(HWND h, UINT message, WPARAM wp, LPARAM lp) {
    // For a property page this lParam points to the PROPSHEETPAGE, whose own lParam holds the page
    // object put there by addPage. Binding comes before the thunk so that this same message
    // already reaches the page and runs onCreated.
    if (message == WM_INITDIALOG && !Wnd::fromHandle(h) && lp) {
        auto* page = reinterpret_cast<CWizardPage*>(reinterpret_cast<PROPSHEETPAGEA*>(lp)->lParam);
        if (page) page->attach(h);
    }
    return dialogThunk(h, message, wp, lp);
}

LRESULT CWizardPage::windowProc(UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_INITDIALOG) {
        onCreated();
        return TRUE;
    }
    if (message == WM_NOTIFY && lp) {
        switch (reinterpret_cast<NMHDR*>(lp)->code) {
            case PSN_SETACTIVE:
                return onSetActive();
            case PSN_KILLACTIVE:
            case PSN_WIZFINISH:
                // Both notifications read 0 as consent and nonzero as refusal, so the answer of
                // onLeave is turned round: false gives 1 and the page stays in front.
                return onLeave() ? 0 : 1;
            case PSN_HELP:
                ShowHelp(hwnd_, helpContext_);
                return 0;
            default:
                break;
        }
    }
    if (message == WM_HELP && lp) {
        const auto* info = reinterpret_cast<const HELPINFO*>(lp);
        // Only help asked for a control is answered here; help for a menu item goes on to the base
        // class.
        if (info->iContextType == HELPINFO_WINDOW) {
            ShowContextHelp(info->hItemHandle, contextHelpTable(dialogId()));
            return TRUE;
        }
    }
    return ui::Dialog::windowProc(message, wp, lp);
}

void CWizardPage::setButtons(LPARAM buttons) const {
    SendMessage(sheet(), PSM_SETWIZBUTTONS, 0, buttons);
}

void CWizardPage::message(UINT textId, UINT captionId) const {
    AppletMessageBox(appletState().resourceInstance, textId, hwnd_, captionId, kWarningStyle);
}

// ---- CWizardSheet

int CWizardSheet::addPage(CWizardPage* page) {
    // A page beyond the twentieth is refused before a handle is created for it, since pages_ could
    // not hold that handle.
    if (!page || count_ >= kMaxPages) return 0;
    PROPSHEETPAGEA psp;
    psp.dwFlags = kPageFlags;
    psp.hInstance = appletState().resourceInstance;
    psp.pszTemplate = MAKEINTRESOURCE(page->dialogId());
    psp.pszTitle = MAKEINTRESOURCE(page->titleId());
    psp.pfnDlgProc = &CWizardPage::pageProc;
    // The sheet keeps just this raw pointer, so the page object must live until run() has
    // returned.
    psp.lParam = reinterpret_cast<LPARAM>(page);
    HPROPSHEETPAGE h = CreatePropertySheetPage(&psp);
    if (!h) return 0;
    pages_[count_++] = h;
    return 1;
}

INT_PTR CWizardSheet::run(HWND owner, WORD iconId, WORD captionId) {
    PROPSHEETHEADERA header;
    header.dwFlags = kSheetFlags;
    header.hwndParent = owner;
    header.hInstance = appletState().resourceInstance;
    header.pszIcon = MAKEINTRESOURCE(iconId);
    header.pszCaption = MAKEINTRESOURCE(captionId);
    header.nPages = static_cast<UINT>(count_);
    header.nStartPage = 0;
    // The sheet takes over these handles and destroys them when it closes, so a filled
    // CWizardSheet serves one run.
    header.phpage = pages_.data();
    header.pfnCallback = &CWizardSheet::sheetCallback;
    return PropertySheet(&header);
}

int CWizardSheet::sheetCallback(HWND sheet, UINT message, LPARAM) {
    // By now the sheet window and its buttons exist, which both calls need: one replaces the
    // window procedure, the other looks up Cancel and Help.
    if (message == PSCB_INITIALIZED) {
        CWizardFrame::create(sheet);
        WindowPosition(sheet, false, true);
    }
    return 0;
}

// ---- CWizardFrame

void CWizardFrame::create(HWND sheet) {
    auto* frame = new CWizardFrame;
    frame->previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(sheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWizardFrame::proc)));
    SetWindowLongPtr(sheet, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(frame));
}

LRESULT CWizardFrame::proc(HWND h, UINT message, WPARAM wp, LPARAM lp) {
    auto* frame = reinterpret_cast<CWizardFrame*>(GetWindowLongPtr(h, GWLP_USERDATA));
    // A message that arrives between the two SetWindowLongPtr calls of create() finds no frame
    // yet, and so no previous procedure to pass it to.
    if (!frame) return DefWindowProc(h, message, wp, lp);
    // Copied out because WM_NCDESTROY deletes the frame before the final call below still needs
    // the procedure.
    const WNDPROC previous = frame->previous_;
    if (message == WM_CLOSE) return CallWindowProc(previous, h, WM_COMMAND, IDCANCEL, 0);
    if (message == WM_COMMAND && LOWORD(wp) == IDOK) {
        // A page that accepts its values finishes the wizard: they are kept.
        const auto page =
            reinterpret_cast<HWND>(CallWindowProc(previous, h, PSM_GETCURRENTPAGEHWND, 0, 0));
        if (!page) return 0;
        PSHNOTIFY n;
        n.hdr.hwndFrom = h;
        n.hdr.idFrom = 0;
        n.hdr.code = PSN_WIZFINISH;
        SendMessage(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
        // A dialog procedure leaves its notification answer in DWLP_MSGRESULT. 0 means onLeave
        // accepted, and the sheet's own Finish command follows; 1 leaves the wizard open on this
        // page.
        if (GetWindowLongPtr(page, DWLP_MSGRESULT) == 0)
            return CallWindowProc(previous, h, WM_COMMAND, ID_WIZFINISH, 0);
        return 0;
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        SetWindowLongPtr(h, GWLP_USERDATA, 0);
        delete frame;
    }
    return CallWindowProc(previous, h, message, wp, lp);
}

// ---- Placing

void WindowPosition(HWND window, bool useSaved, bool wizard) {
    RECT r{};
    GetWindowRect(window, &r);
    const LONG width = r.right - r.left, height = r.bottom - r.top;
    LONG x = r.left, y = r.top;
    const AdapterRecord* a = CurrentAdapter();
    if (useSaved && a) {
        // Each coordinate is read on its own, and a missing one keeps the window's present value.
        // The cast restores negative places: -8 is stored as 4294967288 and comes back as -8.
        if (auto v = readStoredNumber(a->baseKeyPath(), kXPos)) x = static_cast<LONG>(*v);
        if (auto v = readStoredNumber(a->baseKeyPath(), kYPos)) y = static_cast<LONG>(*v);
    }
    RECT desk{};
    GetWindowRect(GetDesktopWindow(), &desk);
    // Unsigned, so that a negative place counts as off the desktop.
    if (static_cast<uint32_t>(x + width) > static_cast<uint32_t>(desk.right) ||
        static_cast<uint32_t>(y + height) > static_cast<uint32_t>(desk.bottom)) {
        // A window 400 wide on a desktop 1024 wide gets x = 312. One edge out of range is enough
        // to centre both ways.
        x = (desk.right - width) / 2;
        y = (desk.bottom - height) / 2;
    }
    if (!wizard) {
        MoveWindow(window, x, y, width, height, FALSE);
        return;
    }
    HWND cancel = GetDlgItem(window, IDCANCEL);
    RECT c{};
    GetWindowRect(cancel, &c);
    ShowWindow(cancel, SW_HIDE);
    // GetWindowRect gives screen coordinates, but a child window is moved in its parent's client
    // coordinates. Help takes over the place and size of the hidden Cancel button.
    POINT corner{c.left, c.top};
    ScreenToClient(window, &corner);
    MoveWindow(GetDlgItem(window, IDHELP), corner.x, corner.y, c.right - c.left, c.bottom - c.top,
               TRUE);
    // The sheet shrinks by the width of the hidden button: 500 with a button of 75 becomes 425.
    MoveWindow(window, x, y, width - (c.right - c.left), height, FALSE);
}

void SaveWindowPosition(HWND dialog, bool write) {
    RECT r{};
    GetWindowRect(dialog, &r);
    lastPlace = {r.left, r.top};
    const AdapterRecord* a = CurrentAdapter();
    if (!write || !a) return;
    writeStoredNumber(appletState().osType, a->baseKeyPath(), kXPos, static_cast<uint32_t>(r.left));
    writeStoredNumber(appletState().osType, a->baseKeyPath(), kYPos, static_cast<uint32_t>(r.top));
}

}  // namespace applet
