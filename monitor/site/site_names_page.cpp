/*
 * Shows the filtered access points with their names and lets the user name an address. A double
 * click copies a row into the two edits, and the add button parses the address, stores and saves
 * the name and fills the list again. The list is filled when the page is entered and after a name
 * is added, not on the sheet's tick, so a row being picked is not rebuilt by the timer.
 */
#include "monitor/site/site_names_page.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "monitor/site/site_texts.h"
#include "monitor/texts.h"
#include "monitor/tool_sheet.h"
#include "platform/ui/controls.h"

namespace monitor {

namespace {

constexpr int kAddress = 1213, kName = 1014, kAdd = 1041, kList = 1036;
constexpr int kAddressChars = 12, kNameChars = 32;

// The buffer has one character more than size for the terminator. The call returns the characters
// copied without it, so the resize cuts the text to its real length, and to empty on failure.
std::string itemText(win32::HWND h, int id, int size) {
    std::string text(static_cast<size_t>(size) + 1, '\0');
    const int n = win32::GetDlgItemText(h, id, text.data(), size + 1);
    text.resize(static_cast<size_t>(std::max(n, 0)));
    return text;
}

// Takes exactly twelve hexadecimal digits without separators, two for each byte: "0A1B2C3D4E5F"
// gives 0A 1B 2C 3D 4E 5F.
std::optional<Mac> parseAddress(const std::string& text) {
    if (text.size() != kAddressChars) return std::nullopt;
    Mac mac{};
    for (size_t i = 0; i < mac.size(); ++i) {
        const char hi = text[2 * i], lo = text[2 * i + 1];
        // Both digits are checked first because stoi throws on text that is no number and would
        // accept a sign or a leading blank. The casts matter because isxdigit is undefined for
        // negative char values.
        if (!std::isxdigit(static_cast<unsigned char>(hi)) ||
            !std::isxdigit(static_cast<unsigned char>(lo)))
            return std::nullopt;
        mac[i] = static_cast<uint8_t>(std::stoi(text.substr(2 * i, 2), nullptr, 16));
    }
    return mac;
}

}  // namespace

Cmonatb::Cmonatb(SiteContext& c) : PropertyPage(kDialogId, c.host.resourceLibrary()), c_(c) {
    onCommand(kAdd, win32::BN_CLICKED, [this] { AddApName(); });
    // A double click beside the rows reports item -1, which PickApName does not remember.
    onNotify(kList, win32::NM_DBLCLK, [this](win32::NMHDR* h) -> win32::LRESULT {
        PickApName(reinterpret_cast<win32::NMITEMACTIVATE*>(h)->iItem);
        return 0;
    });
    onCommand(ui::kIdHelp, [this] { OpenToolHelp(c_.host, site::kHelpFile, site::kNamesHelp); });
}

win32::BOOL Cmonatb::onInitDialog() {
    // The limits match the buffers that itemText and PickApName use, so typed text is not cut on
    // reading.
    win32::SendMessage(item(kAddress), win32::EM_LIMITTEXT, kAddressChars, 0);
    win32::SendMessage(item(kName), win32::EM_LIMITTEXT, kNameChars, 0);
    win32::EnableWindow(item(kAdd), win32::TRUE);
    const win32::HWND list = item(kList);
    AddListColumn(list, 0, c_.host.Text(site::AddressesColumn), win32::LVCFMT_LEFT, 140);
    AddListColumn(list, 1, c_.host.Text(site::NamesColumn), win32::LVCFMT_RIGHT, 200);
    return win32::TRUE;
}

win32::BOOL Cmonatb::onSetActive() {
    PlaceToolPage(*this);
    FillApList();
    return PropertyPage::onSetActive();
}

void Cmonatb::FillApList() {
    const win32::HWND list = item(kList);
    win32::ListView_DeleteAllItems(list);
    const auto& filtered = c_.table.filteredEntries();
    // The filtered list ends at its first negative index, and the loop has no other bound.
    for (size_t k = 0; filtered[k] >= 0; ++k) {
        const ScanTableEntry& e = c_.table.entry(filtered[k]);
        const bool ours = c_.host.card().networkName == e.ssid.data();
        std::string address = ShownAddress(c_, e);
        win32::LVITEMA it;
        it.mask = win32::LVIF_TEXT | win32::LVIF_PARAM;
        it.iItem = static_cast<int>(k);
        it.pszText = address.data();
        it.lParam = static_cast<win32::LPARAM>(k + 1);
        // The row comes from the control's answer, so the name lands beside its own address
        // wherever the item was inserted.
        const int row = win32::ListView_InsertItem(list, &it);
        win32::ListView_SetItemText(list, row, 1, ours ? ApDisplayName(c_, e.bssid).c_str() : "");
    }
}

bool Cmonatb::AddApName() {
    const std::optional<Mac> mac = parseAddress(itemText(hwnd(), kAddress, kAddressChars));
    if (!mac) {
        win32::MessageBeep(win32::MB_OK);
        win32::SetFocus(item(kAddress));
        return false;
    }
    // aplist.txt separates its fields by commas.
    std::string name = itemText(hwnd(), kName, kNameChars);
    // "Hall, east" is stored as "Hall; east", which keeps it one field.
    std::replace(name.begin(), name.end(), ',', ';');
    c_.names.SetUserName(*mac, name);
    c_.names.SaveNames();
    // The list is filled after the name is stored, so it already shows the new name.
    FillApList();
    win32::SetDlgItemText(hwnd(), kAddress, "");
    win32::SetDlgItemText(hwnd(), kName, "");
    return true;
}

// The selected row wins; the last row picked is used only when nothing is selected, and without
// either the edits stay as they are.
void Cmonatb::PickApName(int picked) {
    const win32::HWND list = item(kList);
    if (picked >= 0) lastPicked_ = picked;
    int row = win32::ListView_GetNextItem(list, -1, win32::LVNI_SELECTED);
    if (row < 0) row = lastPicked_;
    if (row < 0) return;
    char address[kAddressChars + 1] = {}, name[kNameChars + 1] = {};
    win32::ListView_GetItemText(list, row, 0, address, sizeof address);
    win32::ListView_GetItemText(list, row, 1, name, sizeof name);
    win32::SetDlgItemText(hwnd(), kAddress, address);
    // The text for an unknown name is a placeholder. Copied into the edit, it would be stored as a
    // real name at the next add.
    const bool unknown = c_.host.Text(sid::Unknown) == name;
    win32::SetDlgItemText(hwnd(), kName, unknown ? "" : name);
}

}  // namespace monitor
