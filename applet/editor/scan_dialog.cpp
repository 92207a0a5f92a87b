// The scan dialog: the network names of the latest scan list, sorted; the
// chosen one goes into the Identify page's network name.
#include <string_view>

#include "applet/applet_state.h"
#include "applet/editor/dialog_ids.h"
#include "applet/editor/wizard_pages.h"
#include "platform/ui/user32.h"

namespace applet {

using namespace win32;

namespace {

bool blank(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}

std::string entryText(HWND list, LRESULT i) {
    const auto n = SendMessage(list, LB_GETTEXTLEN, i, 0);
    if (n < 0) return {};
    std::string text(static_cast<size_t>(n) + 1, '\0');
    SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(n));
    return text;
}

// The entry with exactly that text (the list's own search ignores case).
LRESULT findExact(HWND list, std::string_view text) {
    const auto count = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (entryText(list, i) == text) return i;
    return LB_ERR;
}

}  // namespace

CScanDlg::CScanDlg() : ui::Dialog(IDD_SCAN, appletState().resourceInstance) {
    onCommand(IDC_SCAN_LIST, LBN_SELCHANGE, [this] { choose(); });
    onCommand(IDC_SCAN_LIST, LBN_DBLCLK, [this] {
        choose();
        endDialog(IDOK);
    });
}

CScanDlg::~CScanDlg() = default;

BOOL CScanDlg::onInitDialog() {
    open_ = true;
    fill();
    return TRUE;
}

void CScanDlg::setItem(status::IScanListItem* item) {
    item_.reset(item);
    if (open_) fill();
}

void CScanDlg::choose() {
    HWND list = item(IDC_SCAN_LIST);
    const auto i = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (i < 0) return;
    const std::string text = entryText(list, i);
    if (text.size() <= static_cast<size_t>(kSsidChars)) chosen_ = text;
}

void CScanDlg::fill() {
    if (!open_ || !item_ || !hwnd_) return;
    HWND list = item(IDC_SCAN_LIST);
    // The selection is kept by its text: an insertion into the sorted list
    // moves the entries behind it.
    const auto selected = SendMessage(list, LB_GETCURSEL, 0, 0);
    const std::string keep = selected >= 0 ? entryText(list, selected) : chosen_;
    status::INetworkGroup* g = nullptr;
    for (auto h = item_->First(&g); h == status::S_OK && g; h = item_->Next(&g)) {
        char name[kScanNameChars + 1] = {};
        g->GetName(name, sizeof name);
        g->Release();
        const std::string_view text(name);
        if (text.empty() || blank(text) || findExact(list, text) != LB_ERR) continue;
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    if (!keep.empty()) SendMessage(list, LB_SETCURSEL, findExact(list, keep), 0);
}

}  // namespace applet
