/*
 * Lists the networks found by the scans and turns the user's choice into the selected network.
 * Entering the page or pressing the scan button sets refreshPending_, and the next FillNetworkList
 * rebuilds the rows and sets focusPending_, which TakeFocus uses up on a later tick. Each row
 * carries the index of its network's first scan table entry in lParam, and CheckNetworkChoice
 * reads it back when the page is left. selectPosition_ remembers the row across rebuilds, with -1
 * meaning that none is chosen.
 */
#include "monitor/site/site_network_page.h"

#include <cstdio>

#include "monitor/site/site_texts.h"
#include "monitor/tool_sheet.h"
#include "platform/ui/controls.h"

namespace monitor {

namespace {

constexpr int kList = 1093, kScanNow = 1122;
// Channels the list shows of a network's mask.
constexpr int kFirstChannel = 1, kLastChannel = 14;

// Bit n of the mask stands for channel n, so 0x842, with bits 1, 6 and 11 set, gives "1,6,11". Bit
// 0 and the bits above 14 are left out.
std::string channelList(uint32_t mask) {
    std::string out;
    for (int ch = kFirstChannel; ch <= kLastChannel; ++ch) {
        if (!(mask >> ch & 1)) continue;
        char piece[8];
        std::snprintf(piece, sizeof piece, out.empty() ? "%d" : ",%d", ch);
        out += piece;
    }
    return out;
}

}  // namespace

Cmondet::Cmondet(SiteContext& c, SiteSheetLink& sheet)
    : LoggingToolPage(kDialogId, c.host, sheet), c_(c), sheet_(sheet) {
    onCommand(kScanNow, win32::BN_CLICKED, [this] {
        // The button stays disabled until FillNetworkList has rebuilt the list.
        win32::EnableWindow(item(kScanNow), win32::FALSE);
        c_.table.RequestTableReset();
        // With -1, the next fill may choose the connected network by itself; any other value keeps
        // the remembered row.
        selectPosition_ = -1;
        refreshPending_ = true;
    });
    // The click only asks for the table page; the choice is read from the selected row in
    // onKillActive.
    auto toTable = [this](win32::NMHDR*) -> win32::LRESULT {
        sheet_.ShowTablePage();
        return 0;
    };
    onNotify(kList, win32::NM_CLICK, toTable);
    onNotify(kList, win32::NM_DBLCLK, toTable);
    onNotify(kList, win32::NM_SETFOCUS, [this](win32::NMHDR*) -> win32::LRESULT {
        selectRemembered();
        return 0;
    });
    onCommand(ui::kIdHelp, [this] { OpenToolHelp(c_.host, site::kHelpFile, site::kNetworkHelp); });
}

win32::BOOL Cmondet::onInitDialog() {
    const win32::HWND list = item(kList);
    AddListColumn(list, 0, c_.host.Text(site::NetworksColumn), win32::LVCFMT_LEFT, 200);
    AddListColumn(list, 1, c_.host.Text(site::TypeColumn), win32::LVCFMT_RIGHT, 80);
    AddListColumn(list, 2, c_.host.Text(site::CountColumn), win32::LVCFMT_RIGHT, 70);
    AddListColumn(list, 3, c_.host.Text(site::ChannelsColumn), win32::LVCFMT_RIGHT, 120);
    return win32::TRUE;
}

win32::BOOL Cmondet::onSetActive() {
    PlaceToolPage(*this);
    refreshPending_ = true;
    return PropertyPage::onSetActive();
}

win32::BOOL Cmondet::onKillActive() {
    return CheckNetworkChoice() == 1 ? win32::TRUE : win32::FALSE;
}

void Cmondet::selectRemembered() {
    if (selectPosition_ < 0) return;
    win32::ListView_SetItemState(item(kList), selectPosition_,
                                 win32::LVIS_SELECTED | win32::LVIS_FOCUSED,
                                 win32::LVIS_SELECTED | win32::LVIS_FOCUSED);
}

void Cmondet::FillNetworkList() {
    if (!refreshPending_) return;
    refreshPending_ = false;
    const win32::HWND list = item(kList);
    win32::ListView_DeleteAllItems(list);
    networks_ = c_.table.Networks();
    const std::string& connected = c_.host.card().networkName;
    for (size_t pos = 0; pos < networks_.size(); ++pos) {
        const NetworkGroup& g = networks_[pos];
        const ScanTableEntry& e = c_.table.entry(g.first);
        const std::string ssid = e.ssid.data();
        const bool named = !ssid.empty() && ssid == connected;
        std::string text = named ? ssid : c_.host.Text(site::Other);
        win32::LVITEMA it;
        it.mask = win32::LVIF_TEXT | win32::LVIF_PARAM;
        it.iItem = static_cast<int>(pos);
        it.pszText = text.data();
        // The entry index is kept with the row, so the choice does not depend on the row's text,
        // which can be the same for several networks.
        it.lParam = g.first;
        const int row = win32::ListView_InsertItem(list, &it);
        // Only the first match is taken, since selectPosition_ is no longer -1 afterwards. The
        // selection and the sheet's label change together.
        if (named && selectPosition_ == -1) {
            SelectNetworkOf(c_, g.first);
            sheet_.ShowNetworkText();
            selectPosition_ = row;
        }
        std::string type, count;
        // Peer-to-peer is tested first and so wins if both bits are set. With neither bit, type
        // and count stay blank.
        if (e.capability & kCapPeerToPeer) {
            type = c_.host.Text(site::PeerToPeer);
            count = c_.host.Text(site::NotApplicable);
        } else if (e.capability & kCapInfrastructure) {
            type = c_.host.Text(site::Infrastructure);
            count = std::to_string(g.count);
        }
        win32::ListView_SetItemText(list, row, 1, type.c_str());
        win32::ListView_SetItemText(list, row, 2, count.c_str());
        win32::ListView_SetItemText(list, row, 3, channelList(g.channelMask).c_str());
    }
    win32::EnableWindow(item(kScanNow), win32::TRUE);
    // Without rows there is nothing to highlight or focus. A selectPosition_ of -1 is kept, so a
    // later fill can still choose the connected network.
    if (networks_.empty()) {
        SelectNetworkOf(c_, -1);
        return;
    }
    selectRemembered();
    focusPending_ = true;
}

// Works once for each fill. The sheet calls it before FillNetworkList, so the focus arrives a tick
// after the rows.
void Cmondet::TakeFocus() {
    if (!focusPending_) return;
    focusPending_ = false;
    selectRemembered();
    win32::SetFocus(item(kList));
}

int Cmondet::CheckNetworkChoice() {
    const win32::HWND list = item(kList);
    const int selected = win32::ListView_GetNextItem(list, -1, win32::LVNI_SELECTED);
    // No selected row gives 0, which holds the user on the page.
    if (selected < 0) return 0;
    win32::LVITEMA it;
    it.mask = win32::LVIF_PARAM;
    it.iItem = selected;
    win32::SendMessage(list, win32::LVM_GETITEMA, 0, reinterpret_cast<win32::LPARAM>(&it));
    const int32_t entry = static_cast<int32_t>(it.lParam);
    // The choice takes effect before the checks below, so a peer-to-peer network becomes the
    // selected one even though the page stays.
    SelectNetworkOf(c_, entry);
    sheet_.ShowNetworkText();
    selectPosition_ = selected;
    // The value indexes the scan table next, so it must lie within its entries.
    if (entry < 0 || entry >= ScanView::kEntries) return 0;
    if (c_.table.entry(entry).capability & kCapPeerToPeer) {
        win32::MessageBox(hwnd(), c_.host.Text(site::PeerWarning).c_str(), site::kPeerCaption,
                          win32::MB_OK | win32::MB_ICONEXCLAMATION);
        return 0;
    }
    return 1;
}

}  // namespace monitor
