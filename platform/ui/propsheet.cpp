// Property sheets, tabbed and wizard: the sheet window with its tab row and
// buttons, pages created on first activation, and the page notifications
// with the order and answers set out in propsheet.h.
#include "platform/ui/propsheet.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/model.h"

namespace ui {

// Owned by pageTable under the page's handle. The copied psp is shallow, so strings it points to
// remain the caller's. Its address is handed to the page's dialog as init parameter, so the entry
// has to outlive the page's window.
struct SheetPage {
    PROPSHEETPAGEA psp;
    std::string title;
    const DialogTemplate* tmpl = nullptr;
};

// Held by the sheet's Window through a shared pointer. Functions that send notifications keep a
// copy of that pointer, so the state stays valid even when a page's handler destroys the sheet.
struct SheetState {
    bool wizard = false;
    HINSTANCE instance = nullptr;
    struct Entry {
        HPROPSHEETPAGE page = nullptr;
        // Null until ensureCreated makes the page's window.
        HWND hwnd = nullptr;
        bool changed = false;
    };
    std::vector<Entry> pages;
    // Index into pages, or -1 when none is shown. Code that removes entries must shift it along.
    int active = -1;
    // Set by close and polled by the modal loop in PropertySheet, which then picks up result.
    bool ended = false;
    INT_PTR result = 0;
    HWND tab = nullptr;
    RECT pageRect;  // sheet client pixels
    // Back starts out disabled; a page that wants it sends PSM_SETWIZBUTTONS.
    LPARAM wizButtons = PSWIZB_NEXT;
};

namespace {

std::map<uint32_t, std::shared_ptr<SheetPage>>& pageTable() {
    static std::map<uint32_t, std::shared_ptr<SheetPage>> table;
    return table;
}

SheetPage* pageData(HPROPSHEETPAGE h) {
    auto it = pageTable().find(tokenOf(h));
    return it == pageTable().end() ? nullptr : it->second.get();
}

// Null means the window is gone. A notification runs page code that can destroy the sheet or
// change its pages, so callers ask again after sending one.
std::shared_ptr<SheetState> sheetOf(HWND h) {
    Window* w = model().window(h);
    return w ? w->sheet : nullptr;
}

// The argument is either a string or a resource id packed into the pointer. The id test comes
// first, because such a value must not be dereferenced.
std::string textOrString(HINSTANCE instance, const char* s) {
    if (!s) return {};
    if (IS_INTRESOURCE(s)) {
        char buf[256];
        LoadString(instance, static_cast<UINT>(reinterpret_cast<uintptr_t>(s)), buf, sizeof buf);
        return buf;
    }
    return s;
}

// A dialog procedure's return value only says the message was handled; the sender's result travels
// in DWLP_MSGRESULT. The value is computed before it is stored, so messages handled while
// computing it cannot overwrite it.
INT_PTR answer(HWND h, LONG_PTR value) {
    SetWindowLongPtr(h, DWLP_MSGRESULT, value);
    return TRUE;
}

// Sent synchronously, so the notification can live on the stack. A page without a window yields 0,
// which callers read as consent.
LRESULT notifyPage(HWND sheet, HWND page, UINT code, LPARAM lp = 0) {
    if (!IsWindow(page)) return 0;
    PSHNOTIFY n;
    n.hdr.hwndFrom = sheet;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lParam = lp;
    return SendMessage(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

// A tabbed sheet's pages lie right after the tabs, in the order they were
// made, so that Tab reaches the shown page's controls before the buttons:
// the last of them (the tabs when there is none yet).
HWND lastPageAfterTabs(HWND sheet, const SheetState& s) {
    Window* w = model().window(sheet);
    if (!w) return nullptr;
    const auto isPage = [&s](HWND h) {
        return std::any_of(s.pages.begin(), s.pages.end(),
                           [h](const SheetState::Entry& e) { return e.hwnd == h; });
    };
    const std::vector<HWND>& kids = w->children;
    // Steps from the tabs over the pages directly behind them. With the children tabs, page 1, OK,
    // Cancel, page 2, where page 2 was just made, it stops at page 1, and page 2 is then placed
    // after that.
    auto at = std::find(kids.begin(), kids.end(), s.tab);
    if (at == kids.end()) return nullptr;
    while (at + 1 != kids.end() && isPage(*(at + 1))) ++at;
    return *at;
}

// Gives page i's window, creating it on first use. Null means a bad index, a page whose data or
// template is gone, or a failed creation; activate then passes the page over.
HWND ensureCreated(HWND sheet, SheetState& s, int i) {
    if (i < 0 || i >= static_cast<int>(s.pages.size())) return nullptr;
    if (IsWindow(s.pages[i].hwnd)) return s.pages[i].hwnd;
    SheetPage* pd = pageData(s.pages[i].page);
    if (!pd || !pd->tmpl) return nullptr;
    // The page's own WM_INITDIALOG code can shift indices during creation, so the entry is found
    // again by handle.
    HPROPSHEETPAGE handle = s.pages[i].page;
    HWND h = createDialog(pd->psp.hInstance, *pd->tmpl, sheet, pd->psp.pfnDlgProc,
                          reinterpret_cast<LPARAM>(&pd->psp), true, false);
    // Creation may have added or removed pages: find ours again.
    auto st = sheetOf(sheet);
    if (!st) return nullptr;
    for (auto& e : st->pages)
        if (e.page == handle) e.hwnd = h;
    if (h) {
        if (Window* w = model().window(h)) w->exStyle |= WS_EX_CONTROLPARENT;
        // A wizard's page stays after its buttons, and Tab goes on to them.
        HWND after = st->wizard ? nullptr : lastPageAfterTabs(sheet, *st);
        // The page keeps its template size and is only moved to the page area. Without a window to
        // follow, the stacking order is left alone too.
        SetWindowPos(h, after, st->pageRect.left, st->pageRect.top, 0, 0,
                     SWP_NOSIZE | SWP_NOACTIVATE | (after ? 0 : SWP_NOZORDER));
    }
    return h;
}

// Finds the page that a notification answer or PSM_SETCURSELID names by its dialog template id.
// Templates given by name are passed over; no match gives -1.
int indexOfTemplate(const SheetState& s, LRESULT id) {
    for (size_t i = 0; i < s.pages.size(); ++i)
        if (SheetPage* pd = pageData(s.pages[i].page))
            if (pd->psp.pszTemplate && IS_INTRESOURCE(pd->psp.pszTemplate) &&
                reinterpret_cast<uintptr_t>(pd->psp.pszTemplate) == static_cast<uintptr_t>(id))
                return static_cast<int>(i);
    return -1;
}

// Next and Finish share one place, so exactly one of them is shown. PSWIZB_BACK with PSWIZB_FINISH
// hides Next and enables Back and Finish; PSWIZB_DISABLEDFINISH shows Finish greyed.
void updateWizardButtons(HWND sheet, SheetState& s) {
    if (!s.wizard) return;
    const LPARAM f = s.wizButtons;
    HWND back = GetDlgItem(sheet, ID_WIZBACK), next = GetDlgItem(sheet, ID_WIZNEXT),
         finish = GetDlgItem(sheet, ID_WIZFINISH);
    EnableWindow(back, (f & PSWIZB_BACK) ? TRUE : FALSE);
    const bool showFinish = (f & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    ShowWindow(next, showFinish ? SW_HIDE : SW_SHOWNA);
    ShowWindow(finish, showFinish ? SW_SHOWNA : SW_HIDE);
    EnableWindow(next, (f & PSWIZB_NEXT) ? TRUE : FALSE);
    EnableWindow(finish, (f & PSWIZB_DISABLEDFINISH) ? FALSE : TRUE);
}

// A page that comes up takes the focus on its first tab stop, unless the
// focus is inside it already or on the tabs (whose arrows go on choosing
// pages).
void takePageFocus(HWND tabs, HWND page) {
    HWND focus = GetFocus();
    if (focus && (focus == tabs || focus == page || IsChild(page, focus))) return;
    focusFirstTabStop(page);
}

// Activates page `index`, going on in direction `dir` (+1, -1; 0 forward)
// past pages that answer -1. False when no page took it.
bool activate(HWND sheet, int index, int dir) {
    const int step = dir < 0 ? -1 : 1;
    // Pages can redirect to each other by template id without end, so the search gives up after 64
    // rounds.
    for (int guard = 0; guard < 64; ++guard) {
        auto s = sheetOf(sheet);
        if (!s || index < 0 || index >= static_cast<int>(s->pages.size())) return false;
        HWND page = ensureCreated(sheet, *s, index);
        if (!page) {
            // A page that cannot be created is treated like one that answered -1.
            index += step;
            continue;
        }
        const LRESULT r = notifyPage(sheet, page, PSN_SETACTIVE);
        s = sheetOf(sheet);
        if (!s) return false;
        // Zero accepts. The old page is hidden only now, so it stays visible while candidates
        // decline.
        if (r == 0) {
            // Read from the state as it is after the notification, since the handler may have
            // removed pages and so shifted the active index.
            const int old = s->active;
            s->active = index;
            if (old >= 0 && old < static_cast<int>(s->pages.size()) && old != index)
                ShowWindow(s->pages[old].hwnd, SW_HIDE);
            ShowWindow(page, SW_SHOWNA);
            // The selection is written straight into the tab's state, without sending the tab a
            // message.
            if (auto* tab = model().window(s->tab))
                if (auto* ts = std::get_if<TabState>(&tab->control)) ts->current = index;
            takePageFocus(s->tab, page);
            model().changed();
            return true;
        }
        if (r == -1) {
            index += step;
            continue;
        }
        // Another answer names the page to go to instead. With template ids 101, 102 and 103 in
        // that order, an answer of 103 continues at index 2, and that page is asked in turn.
        const int target = indexOfTemplate(*s, r);
        if (target < 0) return false;
        index = target;
    }
    return false;
}

// Asks the active page whether it may be left; a non-zero answer refuses. The page is not hidden
// and active does not change. With no active page there is nobody to object.
bool killActive(HWND sheet) {
    auto s = sheetOf(sheet);
    if (!s || s->active < 0) return true;
    return notifyPage(sheet, s->pages[s->active].hwnd, PSN_KILLACTIVE) == 0;
}

// Only marks the end and wakes the modal loop. PropertySheet destroys the window later, so
// handlers still running can go on using it.
void close(HWND sheet, INT_PTR result) {
    if (auto s = sheetOf(sheet)) {
        s->ended = true;
        s->result = result;
    }
    model().wake();
}

// Shared by OK (ok true) and Apply (ok false). The active page must first agree to be left, then
// the created pages apply in page order. The first refusal stops the run, and pages before it have
// already applied.
bool apply(HWND sheet, bool ok) {
    if (!killActive(sheet)) return false;
    auto s = sheetOf(sheet);
    if (!s) return false;
    // A copy, because a PSN_APPLY handler may add or remove pages.
    const std::vector<SheetState::Entry> pages = s->pages;
    for (size_t i = 0; i < pages.size(); ++i) {
        // A page that was not opened has no window and nothing to apply.
        if (!IsWindow(pages[i].hwnd)) continue;
        const LRESULT r = notifyPage(sheet, pages[i].hwnd, PSN_APPLY, ok ? TRUE : FALSE);
        // PSNRET_INVALID also brings the refusing page to the front; PSNRET_INVALID_NOCHANGEPAGE
        // leaves the current one showing.
        if (r == PSNRET_INVALID) activate(sheet, static_cast<int>(i), 0);
        if (r == PSNRET_INVALID || r == PSNRET_INVALID_NOCHANGEPAGE) return false;
    }
    s = sheetOf(sheet);
    if (!s) return false;
    for (auto& e : s->pages) e.changed = false;
    EnableWindow(GetDlgItem(sheet, ID_APPLY_NOW), FALSE);
    // After Apply the sheet stays open, but its page has been told it was losing activation. This
    // tells it that it is active again.
    if (!ok && s->active >= 0) notifyPage(sheet, s->pages[s->active].hwnd, PSN_SETACTIVE);
    return true;
}

// Serves the Cancel button and WM_CLOSE. The active page can veto with a non-zero PSN_QUERYCANCEL;
// otherwise the created pages get PSN_RESET and the sheet ends with 0.
void cancel(HWND sheet) {
    auto s = sheetOf(sheet);
    if (!s) return;
    if (s->active >= 0 && notifyPage(sheet, s->pages[s->active].hwnd, PSN_QUERYCANCEL)) return;
    s = sheetOf(sheet);
    if (!s) return;
    // Runs over a copy, since a reset handler may change the list.
    for (const auto& e : std::vector<SheetState::Entry>(s->pages))
        if (IsWindow(e.hwnd)) notifyPage(sheet, e.hwnd, PSN_RESET);
    close(sheet, 0);
}

// A wizard step: the page answers the Next or Back notification first, then PSN_KILLACTIVE, and
// only then is another page activated. An answer of -1 stays put, 0 goes to the neighbour, and
// another value is a template id.
void move(HWND sheet, int dir) {
    auto s = sheetOf(sheet);
    if (!s || s->active < 0) return;
    HWND page = s->pages[s->active].hwnd;
    const int cur = s->active;
    const LRESULT r = notifyPage(sheet, page, dir > 0 ? PSN_WIZNEXT : PSN_WIZBACK);
    if (r == -1) return;
    if (!killActive(sheet)) return;
    s = sheetOf(sheet);
    if (!s) return;
    const int target = r == 0 ? cur + dir : indexOfTemplate(*s, r);
    // When no page in that direction accepts, as with Next on the last one, the current page is
    // activated again, because it has already been told it was being left.
    if (!activate(sheet, target, dir)) activate(sheet, cur, 0);
}

// Takes the page out of the sheet, destroys its window and frees its handle, so the caller must
// not use that handle again. The page is not asked by PSN_KILLACTIVE.
void removePage(HWND sheet, int index) {
    auto s = sheetOf(sheet);
    if (!s || index < 0 || index >= static_cast<int>(s->pages.size())) return;
    const SheetState::Entry e = s->pages[index];
    const bool wasActive = s->active == index;
    // List, tab and active index are brought into line before the window is destroyed, so code run
    // by the destruction sees a consistent sheet.
    s->pages.erase(s->pages.begin() + index);
    if (auto* tab = model().window(s->tab))
        if (auto* ts = std::get_if<TabState>(&tab->control);
            ts && index < static_cast<int>(ts->items.size()))
            ts->items.erase(ts->items.begin() + index);
    // With page 3 active, removing page 1 makes the active index 2.
    if (s->active > index) --s->active;
    if (wasActive) s->active = -1;
    if (IsWindow(e.hwnd)) DestroyWindow(e.hwnd);
    DestroyPropertySheetPage(e.page);
    if (wasActive) {
        s = sheetOf(sheet);
        if (!s || s->pages.empty()) return;
        // The page that moved into the gap comes up, or the new last one: removing index 2 of
        // three pages gives min(2, 1) = 1. If nothing from there on accepts, the search runs
        // backwards.
        const int next = std::min(index, static_cast<int>(s->pages.size()) - 1);
        if (!activate(sheet, next, 0)) activate(sheet, next, -1);
    }
}

// Registers the page and its tab label without creating a window; that waits for activation. From
// here the sheet is responsible for the handle, and PropertySheet frees it at the end.
void addPage(HWND sheet, HPROPSHEETPAGE page) {
    auto s = sheetOf(sheet);
    SheetPage* pd = pageData(page);
    if (!s || !pd) return;
    s->pages.push_back(SheetState::Entry{page, nullptr, false});
    if (auto* tab = model().window(s->tab))
        if (auto* ts = std::get_if<TabState>(&tab->control)) ts->items.push_back(pd->title);
    model().changed();
}

INT_PTR sheetProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto s = sheetOf(h);
    // Messages that arrive while the window is being created find no state yet and get default
    // handling.
    if (!s) return FALSE;
    switch (msg) {
        case WM_INITDIALOG:
            return FALSE;
        case WM_CLOSE:
            cancel(h);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wp)) {
                case IDOK:
                    if (apply(h, true)) close(h, 1);
                    return TRUE;
                case IDCANCEL:
                    cancel(h);
                    return TRUE;
                case ID_APPLY_NOW:
                    apply(h, false);
                    return TRUE;
                case IDHELP:
                    if (s->active >= 0) notifyPage(h, s->pages[s->active].hwnd, PSN_HELP);
                    return TRUE;
                case ID_WIZNEXT:
                    move(h, 1);
                    return TRUE;
                case ID_WIZBACK:
                    move(h, -1);
                    return TRUE;
                case ID_WIZFINISH:
                    // Finish asks just the active page and runs neither PSN_KILLACTIVE nor
                    // PSN_APPLY. A non-zero answer keeps the wizard open.
                    if (s->active >= 0 &&
                        notifyPage(h, s->pages[s->active].hwnd, PSN_WIZFINISH) == 0)
                        close(h, 1);
                    return TRUE;
                default:
                    return FALSE;
            }
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(lp);
            if (!hdr || hdr->hwndFrom != s->tab) return FALSE;
            // TRUE forbids the tab change, so the page's consent is inverted.
            if (hdr->code == TCN_SELCHANGING) return answer(h, killActive(h) ? FALSE : TRUE);
            if (hdr->code == TCN_SELCHANGE) {
                const int i = static_cast<int>(SendMessage(s->tab, TCM_GETCURSEL, 0, 0));
                // The tab has already moved its selection. If no page accepts, it is set back to
                // the page still shown.
                if (!activate(h, i, 0) && s->active >= 0)
                    if (auto* tab = model().window(s->tab))
                        if (auto* ts = std::get_if<TabState>(&tab->control))
                            ts->current = s->active;
                return TRUE;
            }
            return FALSE;
        }
        case PSM_SETCURSEL: {
            // The signed cast keeps -1 negative, so activate's range check rejects it. A page
            // handle in lp takes precedence over the index when it is found in the sheet.
            int i = static_cast<int>(static_cast<intptr_t>(wp));
            if (lp)
                for (size_t k = 0; k < s->pages.size(); ++k)
                    if (s->pages[k].page == reinterpret_cast<HPROPSHEETPAGE>(lp))
                        i = static_cast<int>(k);
            if (s->active >= 0 && !killActive(h)) return answer(h, FALSE);
            return answer(h, activate(h, i, 0) ? TRUE : FALSE);
        }
        case PSM_SETCURSELID: {
            const int i = indexOfTemplate(*s, lp);
            // The id is looked up before the active page is asked, so an unknown id does not
            // disturb that page.
            if (i < 0 || (s->active >= 0 && !killActive(h))) return answer(h, FALSE);
            return answer(h, activate(h, i, 0) ? TRUE : FALSE);
        }
        case PSM_REMOVEPAGE: {
            int i = static_cast<int>(static_cast<intptr_t>(wp));
            if (lp)
                for (size_t k = 0; k < s->pages.size(); ++k)
                    if (s->pages[k].page == reinterpret_cast<HPROPSHEETPAGE>(lp))
                        i = static_cast<int>(k);
            removePage(h, i);
            return answer(h, 0);
        }
        case PSM_ADDPAGE:
            // Checked here because addPage reports nothing to its caller.
            if (!pageData(reinterpret_cast<HPROPSHEETPAGE>(lp))) return answer(h, FALSE);
            addPage(h, reinterpret_cast<HPROPSHEETPAGE>(lp));
            return answer(h, TRUE);
        case PSM_CHANGED:
        case PSM_UNCHANGED: {
            bool any = false;
            // Apply stays enabled while at least one page is still changed, so one page's
            // PSM_UNCHANGED does not grey it for the others.
            for (auto& e : s->pages) {
                if (e.hwnd == reinterpret_cast<HWND>(wp)) e.changed = msg == PSM_CHANGED;
                any = any || e.changed;
            }
            EnableWindow(GetDlgItem(h, ID_APPLY_NOW), any ? TRUE : FALSE);
            return answer(h, 0);
        }
        case PSM_SETWIZBUTTONS:
            // Stored as well as applied: a page may send this during its first activation, and
            // PropertySheet reads the flags again afterwards.
            s->wizButtons = lp;
            updateWizardButtons(h, *s);
            return answer(h, 0);
        case PSM_SETFINISHTEXTA:
            // Finish becomes the sole navigation button. The stored flags are untouched, so a
            // later PSM_SETWIZBUTTONS decides afresh between Next and Finish.
            SetDlgItemText(h, ID_WIZFINISH, reinterpret_cast<const char*>(lp));
            ShowWindow(GetDlgItem(h, ID_WIZNEXT), SW_HIDE);
            ShowWindow(GetDlgItem(h, ID_WIZBACK), SW_HIDE);
            ShowWindow(GetDlgItem(h, ID_WIZFINISH), SW_SHOWNA);
            return answer(h, 0);
        case PSM_PRESSBUTTON: {
            // The message's button number indexes this table, so the order matters: 1 presses
            // Next, and 7 or more is ignored. The press is posted, so the sender finishes its own
            // handler first.
            static const int ids[] = {ID_WIZBACK,   ID_WIZNEXT, ID_WIZFINISH, IDOK,
                                      ID_APPLY_NOW, IDCANCEL,   IDHELP};
            if (wp < std::size(ids))
                PostMessage(h, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(ids[wp]), BN_CLICKED), 0);
            return answer(h, 0);
        }
        case PSM_SETTITLEA:
            SetWindowText(h, textOrString(s->instance, reinterpret_cast<const char*>(lp)).c_str());
            return answer(h, 0);
        case PSM_GETCURRENTPAGEHWND:
            return answer(
                h, s->active >= 0 ? reinterpret_cast<LONG_PTR>(s->pages[s->active].hwnd) : 0);
        case PSM_GETTABCONTROL:
            return answer(h, reinterpret_cast<LONG_PTR>(s->tab));
        case PSM_INDEXTOPAGE:
            // wp is unsigned, so a negative index turns into a huge one and yields 0.
            return answer(h,
                          wp < s->pages.size() ? reinterpret_cast<LONG_PTR>(s->pages[wp].page) : 0);
        case PSM_INDEXTOHWND:
            return answer(h,
                          wp < s->pages.size() ? reinterpret_cast<LONG_PTR>(s->pages[wp].hwnd) : 0);
        case PSM_PAGETOINDEX:
        case PSM_HWNDTOINDEX:
            // The two messages carry their key in different parameters: the page handle in lp, the
            // window in wp.
            for (size_t k = 0; k < s->pages.size(); ++k)
                if ((msg == PSM_PAGETOINDEX &&
                     s->pages[k].page == reinterpret_cast<HPROPSHEETPAGE>(lp)) ||
                    (msg == PSM_HWNDTOINDEX && s->pages[k].hwnd == reinterpret_cast<HWND>(wp)))
                    return answer(h, static_cast<LONG_PTR>(k));
            return answer(h, -1);
        default:
            return FALSE;
    }
}

// Position is in pixels, while the size comes from dialog units. The id goes in as the menu
// argument, which for a child window is its control id, so GetDlgItem can find it.
HWND button(HWND sheet, int id, const char* text, int x, int y, bool visible, bool def = false) {
    HWND b = CreateWindowEx(0, WC_BUTTON, text,
                            WS_CHILD | WS_TABSTOP | (visible ? WS_VISIBLE : 0) |
                                (def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                            x, y, duToPxX(50), duToPxY(14), sheet,
                            reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    SendMessage(b, WM_SETFONT, reinterpret_cast<WPARAM>(defaultFont()), 0);
    return b;
}

}  // namespace

}  // namespace ui

namespace win32 {

using ui::model;

HPROPSHEETPAGE CreatePropertySheetPage(const PROPSHEETPAGEA* page) {
    if (!page) return nullptr;
    auto pd = std::make_shared<ui::SheetPage>();
    pd->psp = *page;
    // The template comes from memory or from the module's resources by number. A template given by
    // name is not looked up, and the call returns null.
    if (page->dwFlags & PSP_DLGINDIRECT) {
        pd->tmpl = page->pResource;
    } else if (IS_INTRESOURCE(page->pszTemplate)) {
        if (const ModuleResources* r = resourcesOf(page->hInstance))
            pd->tmpl =
                findDialog(*r, static_cast<WORD>(reinterpret_cast<uintptr_t>(page->pszTemplate)));
    }
    if (!pd->tmpl) return nullptr;
    // Without PSP_USETITLE the tab shows the caption of the page's dialog template.
    pd->title = (page->dwFlags & PSP_USETITLE)
                    ? ui::textOrString(page->hInstance, page->pszTitle)
                    : std::string(pd->tmpl->caption ? pd->tmpl->caption : "");
    const uint32_t t = model().newToken();
    ui::pageTable()[t] = pd;
    return ui::toHandle<HPROPSHEETPAGE>(t);
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page) {
    // Erasing the entry frees the page's data. A handle destroyed before is no longer found and
    // gives FALSE.
    return ui::pageTable().erase(ui::tokenOf(page)) ? TRUE : FALSE;
}

// Runs the sheet modally: collect pages, lay out and create the window, activate the start page,
// loop until close, then clean up. Returns 1 for OK or Finish, 0 for cancel and -1 when the sheet
// could not be started.
INT_PTR PropertySheet(const PROPSHEETHEADERA* header) {
    if (!header) return -1;
    auto& m = model();
    std::vector<HPROPSHEETPAGE> pages;
    // The header brings either page descriptions, turned into handles here, or ready handles.
    // Unusable entries are dropped, so nStartPage later counts within the shortened list.
    if (header->dwFlags & PSH_PROPSHEETPAGE) {
        for (UINT i = 0; i < header->nPages && header->ppsp; ++i)
            if (HPROPSHEETPAGE p = CreatePropertySheetPage(&header->ppsp[i])) pages.push_back(p);
    } else {
        for (UINT i = 0; i < header->nPages && header->phpage; ++i)
            if (ui::pageData(header->phpage[i])) pages.push_back(header->phpage[i]);
    }
    if (pages.empty()) return -1;

    auto s = std::make_shared<ui::SheetState>();
    s->wizard = (header->dwFlags & PSH_WIZARD) != 0;
    s->instance = header->hInstance;
    int pageW = 0, pageH = 0;
    for (HPROPSHEETPAGE p : pages) {
        // The template can be used without a test, because CreatePropertySheetPage gives no handle
        // to a page lacking one.
        const ui::SheetPage* pd = ui::pageData(p);
        pageW = std::max(pageW, ui::duToPxX(pd->tmpl->cx));
        pageH = std::max(pageH, ui::duToPxY(pd->tmpl->cy));
    }
    const int margin = ui::duToPxX(7), marginY = ui::duToPxY(7);
    const int bw = ui::duToPxX(50), bh = ui::duToPxY(14), gap = ui::duToPxX(4);
    int clientW, clientH, buttonsY;
    RECT tabRect{};
    if (s->wizard) {
        s->pageRect = RECT{0, 0, pageW, pageH};
        buttonsY = pageH + marginY;
        clientW = pageW;
        clientH = buttonsY + bh + marginY;
    } else {
        // Leaves 4 pixels on either side of the page, 24 above for the tab row and 6 below. A page
        // of 300 by 200 needs a tab control of 308 by 230.
        tabRect = RECT{margin, marginY, margin + pageW + 8, marginY + pageH + 30};
        s->pageRect = RECT{tabRect.left + 4, tabRect.top + 24, tabRect.left + 4 + pageW,
                           tabRect.top + 24 + pageH};
        buttonsY = tabRect.bottom + marginY;
        clientW = tabRect.right + margin;
        clientH = buttonsY + bh + marginY;
    }
    std::string caption = ui::textOrString(header->hInstance, header->pszCaption);
    if (!s->wizard && (header->dwFlags & PSH_PROPTITLE)) caption = "Eigenschaften von " + caption;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK |
                        (header->dwFlags & PSH_WIZARDCONTEXTHELP ? DS_CONTEXTHELP : 0);
    const int frameW = 2 * ui::kFrame, frameH = 2 * ui::kFrame + ui::kCaption;
    const int x = (m.screenW - clientW - frameW) / 2, y = (m.screenH - clientH - frameH) / 2;
    HWND sheet =
        CreateWindowEx(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT |
                           (header->dwFlags & PSH_WIZARDCONTEXTHELP ? WS_EX_CONTEXTHELP : 0),
                       WC_DIALOG, caption.c_str(), style, x, y, clientW + frameW, clientH + frameH,
                       header->hwndParent, nullptr, header->hInstance, nullptr);
    if (!sheet) return -1;
    ui::Window* w = m.window(sheet);
    // The sheet is made as a bare dialog window, so its dialog state is attached by hand. w->sheet
    // must be set before pages are added or activated, since sheetOf finds the state through it.
    w->dialog = std::make_unique<ui::DialogState>();
    w->dialog->proc = ui::sheetProc;
    w->dialog->instance = header->hInstance;
    // Enter presses the default button: OK, or Next in a wizard.
    w->dialog->defId = s->wizard ? ID_WIZNEXT : IDOK;
    w->sheet = s;
    SendMessage(sheet, WM_SETFONT, reinterpret_cast<WPARAM>(ui::defaultFont()), 0);
    if (header->dwFlags & PSH_USEICONID)
        SendMessage(sheet, WM_SETICON, ICON_SMALL,
                    reinterpret_cast<LPARAM>(LoadIcon(header->hInstance, header->pszIcon)));
    else if (header->dwFlags & PSH_USEHICON)
        SendMessage(sheet, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(header->hIcon));

    const bool help = (header->dwFlags & PSH_HASHELP) != 0;
    if (s->wizard) {
        // Laid out from the right, made in the order Tab goes through them.
        const int helpX = clientW - margin - bw;
        const int cancelX = help ? helpX - bw - gap : helpX;
        const int nextX = cancelX - bw - gap;
        ui::button(sheet, ID_WIZBACK,
                   "< &Zur\xFC"
                   "ck",
                   nextX - bw, buttonsY, true);
        ui::button(sheet, ID_WIZNEXT, "&Weiter >", nextX, buttonsY, true, true);
        // Lies exactly on Next and starts hidden; updateWizardButtons swaps the two.
        ui::button(sheet, ID_WIZFINISH, "Fertig stellen", nextX, buttonsY, false);
        ui::button(sheet, IDCANCEL, "Abbrechen", cancelX, buttonsY, true);
        if (help) ui::button(sheet, IDHELP, "Hilfe", helpX, buttonsY, true);
    } else {
        s->tab = CreateWindowEx(
            0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, tabRect.left, tabRect.top,
            tabRect.right - tabRect.left, tabRect.bottom - tabRect.top, sheet,
            reinterpret_cast<HMENU>(static_cast<uintptr_t>(IDC_TABCONTROL)), nullptr, nullptr);
        SendMessage(s->tab, WM_SETFONT, reinterpret_cast<WPARAM>(ui::defaultFont()), 0);
        std::vector<std::pair<int, const char*>> row = {{IDOK, "OK"}, {IDCANCEL, "Abbrechen"}};
        if (!(header->dwFlags & PSH_NOAPPLYNOW))
            row.emplace_back(ID_APPLY_NOW,
                             "\xDC"
                             "&bernehmen");
        if (help) row.emplace_back(IDHELP, "Hilfe");
        // The row ends at the right margin. The last button needs no gap, so one is given back:
        // with bw 80 and gap 6, three buttons take 3 * 86 - 6 = 252.
        int bx = clientW - margin - static_cast<int>(row.size()) * (bw + gap) + gap;
        for (auto [id, text] : row) {
            HWND b = ui::button(sheet, id, text, bx, buttonsY, true, id == IDOK);
            // Nothing has changed yet; PSM_CHANGED enables it.
            if (id == ID_APPLY_NOW) EnableWindow(b, FALSE);
            bx += bw + gap;
        }
    }
    for (HPROPSHEETPAGE p : pages) ui::addPage(sheet, p);

    const int start =
        static_cast<int>(std::min<UINT>(header->nStartPage, static_cast<UINT>(pages.size() - 1)));
    // Forward from the start page first, then backwards, so a start page that declines with
    // nothing behind it still leads to an earlier one.
    if (!ui::activate(sheet, start, 1)) ui::activate(sheet, start, -1);
    // Comes after activation, so flags the first page has set are the ones applied.
    if (auto st = ui::sheetOf(sheet)) ui::updateWizardButtons(sheet, *st);
    if ((header->dwFlags & PSH_USECALLBACK) && header->pfnCallback && IsWindow(sheet))
        header->pfnCallback(sheet, PSCB_INITIALIZED, 0);
    if (!IsWindow(sheet)) return -1;

    // The given parent may be a child control, so the climb goes to its top-level window, which is
    // the one to block.
    HWND ownerTop = header->hwndParent;
    while (ownerTop && GetParent(ownerTop) && (GetWindowLongPtr(ownerTop, GWL_STYLE) & WS_CHILD))
        ownerTop = GetParent(ownerTop);
    // An owner already disabled is left out, so the end of this sheet does not enable a window
    // that somebody else has blocked.
    const bool disable = ownerTop && IsWindowEnabled(ownerTop);
    if (disable) EnableWindow(ownerTop, FALSE);
    m.modalStack.push_back(sheet);
    ShowWindow(sheet, SW_SHOWNORMAL);
    // Its controls could take no focus while the sheet was hidden; the
    // activation gave it to the first button (or the tabs).
    if (auto st = ui::sheetOf(sheet); st && st->active >= 0)
        ui::takePageFocus(st->tab, st->pages[st->active].hwnd);
    INT_PTR result = 0;
    const bool ok = m.modalLoop([&] {
        auto st = ui::sheetOf(sheet);
        // A sheet destroyed from outside ends the loop as well, and the result stays 0.
        if (!st || !IsWindow(sheet)) return true;
        if (st->ended) {
            result = st->result;
            return true;
        }
        return false;
    });
    if (!ok) result = 0;
    std::erase(m.modalStack, sheet);
    // Collected while the window exists, because the state is reached through it. Pages removed
    // earlier are already freed and not in the list.
    std::vector<HPROPSHEETPAGE> remaining;
    if (auto st = ui::sheetOf(sheet))
        for (auto& e : st->pages) remaining.push_back(e.page);
    // The owner is enabled before the sheet goes, so it can take the activation.
    if (disable && IsWindow(ownerTop)) EnableWindow(ownerTop, TRUE);
    if (IsWindow(sheet)) DestroyWindow(sheet);
    // Freed after the windows, since a page's dialog was given the address of its psp and may use
    // it until it is destroyed.
    for (HPROPSHEETPAGE p : remaining) DestroyPropertySheetPage(p);
    if (ownerTop && IsWindow(ownerTop)) SetActiveWindow(ownerTop);
    return result;
}

}  // namespace win32
