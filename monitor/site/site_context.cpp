/*
 * Holds the small services the site monitor's sheet and pages share: selecting a network, wording
 * names and addresses, and adding list columns. Names and addresses are measured against the
 * card's current network name, so networks other than the connected one appear only in general
 * terms.
 */
#include "monitor/site/site_context.h"

#include "monitor/display.h"
#include "monitor/site/site_texts.h"
#include "monitor/texts.h"
#include "platform/ui/controls.h"
#include "platform/win32/time.h"

namespace monitor {

// The log prints the test start as the beginning of its records, so it restarts only when the
// table reports true for the selection.
void SelectNetworkOf(SiteContext& c, int32_t i) {
    if (c.table.SelectNetworkOf(i)) c.engine.setTestStart(win32::crtTime());
}

std::string NetworkText(const SiteContext& c) {
    const std::string selected = c.table.SelectedNetwork();
    // The check for empty keeps an empty selection from matching a card that has no network name.
    if (!selected.empty() && selected == c.host.card().networkName) return selected;
    return c.host.Text(site::Other);
}

std::string ApDisplayName(const SiteContext& c, const Mac& bssid) {
    return c.names.Lookup(bssid, c.host.Text(sid::Unknown));
}

std::string ShownAddress(const SiteContext& c, const ScanTableEntry& e) {
    if (c.host.card().networkName != e.ssid.data()) return site::kOtherAddress;
    return FormatMac(site::kMacFormat, e.bssid);
}

void AddListColumn(win32::HWND list, int index, const std::string& title, int format, int width) {
    win32::LVCOLUMNA col;
    // The mask names the four fields set below; the control ignores the others.
    col.mask = win32::LVCF_FMT | win32::LVCF_WIDTH | win32::LVCF_TEXT | win32::LVCF_SUBITEM;
    col.fmt = format;
    col.cx = width;
    col.pszText = const_cast<char*>(title.c_str());
    col.iSubItem = index;
    win32::ListView_InsertColumn(list, index, &col);
}

}  // namespace monitor
