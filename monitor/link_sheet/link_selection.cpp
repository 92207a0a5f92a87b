/*
 * Lets the user search for stations and pick the one to test. StartSearch empties and locks the
 * list and puts the engine into its searching state; FillStationList then turns the engine's
 * stations into items, unlocks the controls and adds the result pages. A double click or leaving
 * the page leads to ChooseStation, which starts the test with the selected item. An item's data
 * carries its station's slot, as the item's position does not tell it.
 */
#include "monitor/link_sheet/link_selection.h"

#include <cstdio>
#include <string>

#include "monitor/link_sheet/link_sheet_view.h"
#include "monitor/tool_sheet.h"
#include "platform/ui/controls.h"

namespace monitor {

namespace {

constexpr unsigned kTextName = 2555, kTextMac = 2529, kTextSnr = 2592, kTextOwn = 2523,
                   kTextTest = 2524;
constexpr win32::UINT kHelpContext = 0x20099;

// The casts make the subtraction signed, so noise above the signal gives a negative distance,
// shown as 0, instead of a huge unsigned one: 75 and 40 give " 35", 60 and 70 give "  0".
std::string snrText(const LinkStat& signal, const LinkStat& noise) {
    const int d = static_cast<int>(signal.last) - static_cast<int>(noise.last);
    char out[16];
    std::snprintf(out, sizeof out, "%3d", d > 0 ? d : 0);
    return out;
}

}  // namespace

Clinksel::Clinksel(LinkSheetView& sheet)
    : LoggingToolPage(153, sheet.host(), sheet), sheet_(sheet) {
    onCommand(kSearch, win32::BN_CLICKED, [this] { StartSearch(); });
    onCommand(ui::kIdHelp, [this] { sheet_.OpenHelp("cs_stat.htm", kHelpContext); });
    onNotify(kList, win32::NM_DBLCLK, [this](win32::NMHDR*) -> win32::LRESULT {
        // A result of -1 means that no item is selected, and the double click is ignored.
        const int selected = win32::ListView_GetNextItem(list(), -1, win32::LVNI_SELECTED);
        if (selected >= 0) {
            rememberedItem_ = selected;
            ChooseStation();
        }
        return 0;
    });
    onNotify(kList, win32::NM_CLICK, [this](win32::NMHDR*) -> win32::LRESULT {
        const int selected = win32::ListView_GetNextItem(list(), -1, win32::LVNI_SELECTED);
        if (selected >= 0) {
            // Remembered so that a later click beside the items, which clears the selection, can
            // bring it back.
            rememberedItem_ = selected;
        } else {
            // A click beside the items keeps the station chosen.
            win32::ListView_SetItemState(list(), rememberedItem_, win32::LVIS_SELECTED,
                                         win32::LVIS_SELECTED);
        }
        return 0;
    });
}

win32::BOOL Clinksel::onInitDialog() {
    const ToolSheetHost& host = sheet_.host();
    const std::string snr = host.Text(kTextSnr);
    // The texts are kept in an array because pszText below points into them; they have to live
    // until the columns are inserted.
    const std::string columns[] = {host.Text(kTextName), host.Text(kTextMac),
                                   snr + " " + host.Text(kTextOwn),
                                   snr + " " + host.Text(kTextTest)};
    const int formats[] = {win32::LVCFMT_LEFT, win32::LVCFMT_RIGHT, win32::LVCFMT_RIGHT,
                           win32::LVCFMT_CENTER};
    const int widths[] = {140, 90, 90, 95};
    for (int i = 0; i < 4; ++i) {
        win32::LVCOLUMNA c;
        c.mask = win32::LVCF_FMT | win32::LVCF_WIDTH | win32::LVCF_TEXT | win32::LVCF_SUBITEM;
        c.fmt = formats[i];
        c.cx = widths[i];
        c.pszText = const_cast<char*>(columns[i].c_str());
        c.iSubItem = i;
        win32::ListView_InsertColumn(list(), i, &c);
    }
    return win32::TRUE;
}

win32::BOOL Clinksel::onSetActive() {
    PlaceToolPage(*this);
    const win32::BOOL result = ui::PropertyPage::onSetActive();
    // The first visit finds an empty list and starts a search at once. On a return with stations
    // listed, the old result is kept and the focus is left for TakeFocus to set.
    if (win32::ListView_GetItemCount(list()) > 0)
        focusPending_ = true;
    else
        StartSearch();
    return result;
}

// Leaving the page starts a test with the selected station, unless that very test is already
// running. Without this check, a mere look at the list would restart the test.
win32::BOOL Clinksel::onKillActive() {
    LinkEngine& test = sheet_.test();
    const int selected = win32::ListView_GetNextItem(list(), -1, win32::LVNI_SELECTED);
    bool chosen = false;
    if (test.GetTestState() == TestRunning && selected >= 0) {
        // Items are inserted at the top: the slot is in the item's data.
        win32::LVITEMA it;
        it.mask = win32::LVIF_PARAM;
        it.iItem = selected;
        win32::SendMessage(list(), win32::LVM_GETITEMA, 0, reinterpret_cast<win32::LPARAM>(&it));
        chosen = static_cast<size_t>(it.lParam) == test.currentStation();
    }
    if (!chosen) ChooseStation();
    return ui::PropertyPage::onKillActive();
}

void Clinksel::StartSearch() {
    win32::ListView_DeleteAllItems(list());
    // List and button stay locked until FillStationList, so no second search or choice can be made
    // during this one.
    win32::EnableWindow(list(), win32::FALSE);
    win32::EnableWindow(item(kSearch), win32::FALSE);
    // The result pages go before the state changes, as they show a station of the earlier search.
    if (sheet_.resultsShown()) sheet_.RemoveTestPages();
    sheet_.test().SetTestState(Searching);
}

// Expects the list to have been emptied by StartSearch; it adds items without removing any, so a
// second call would list the stations twice.
void Clinksel::FillStationList() {
    LinkEngine& test = sheet_.test();
    const win32::HWND lv = list();
    if (test.stationCount() > 0) {
        win32::EnableWindow(lv, win32::TRUE);
        // Slots count from 1, so the last one equals stationCount.
        for (size_t slot = 1; slot <= test.stationCount(); ++slot) {
            LinkTestStation& s = test.station(slot);
            win32::LVITEMA it;
            it.mask = win32::LVIF_TEXT | win32::LVIF_PARAM;
            // Each station is inserted at the top, which pushes the earlier ones down: slot 1 does
            // not stay item 0 once a second is added. Hence the slot in lParam.
            it.iItem = 0;
            it.pszText = s.name.data();
            it.lParam = static_cast<win32::LPARAM>(slot);
            // The other columns must go to the index returned here, where the item really landed.
            const int at = win32::ListView_InsertItem(lv, &it);
            // Twelve digits and the terminator need 13 bytes.
            char mac[16];
            std::snprintf(mac, sizeof mac, "%02X%02X%02X%02X%02X%02X", s.mac[0], s.mac[1], s.mac[2],
                          s.mac[3], s.mac[4], s.mac[5]);
            win32::ListView_SetItemText(lv, at, 1, mac);
            win32::ListView_SetItemText(lv, at, 2, snrText(s.localSignal, s.localNoise).c_str());
            win32::ListView_SetItemText(lv, at, 3, snrText(s.remoteSignal, s.remoteNoise).c_str());
        }
    }
    // Nothing was found: the list stays locked, but the button opens for another try, and no
    // result pages are added.
    if (win32::ListView_GetItemCount(lv) == 0) {
        win32::EnableWindow(lv, win32::FALSE);
        win32::EnableWindow(item(kSearch), win32::TRUE);
        return;
    }
    win32::ListView_SetItemState(lv, 0, win32::LVIS_SELECTED | win32::LVIS_FOCUSED,
                                 win32::LVIS_SELECTED | win32::LVIS_FOCUSED);
    rememberedItem_ = 0;
    test.setCurrentStation(1);
    win32::EnableWindow(lv, win32::TRUE);
    win32::EnableWindow(item(kSearch), win32::TRUE);
    win32::SetFocus(lv);
    // Pages that are already shown must not be added twice.
    if (!sheet_.resultsShown()) sheet_.AddTestPages();
}

void Clinksel::ChooseStation() {
    const int selected = win32::ListView_GetNextItem(list(), -1, win32::LVNI_SELECTED);
    // Without a selection the engine is left as it is, including a running test.
    if (selected < 0) return;
    win32::LVITEMA it;
    it.mask = win32::LVIF_PARAM;
    it.iItem = selected;
    win32::SendMessage(list(), win32::LVM_GETITEMA, 0, reinterpret_cast<win32::LPARAM>(&it));
    LinkEngine& test = sheet_.test();
    // The engine is idle while the station changes, so a running test ends with its old station
    // before the new one starts.
    test.SetTestState(Idle);
    test.setCurrentStation(static_cast<size_t>(it.lParam));
    test.SetTestState(TestRunning);
}

void Clinksel::TakeFocus() {
    // The flag makes this work once per activation. Later calls return at once and do not pull the
    // focus back from another control.
    if (!focusPending_) return;
    win32::SetFocus(list());
    focusPending_ = false;
}

}  // namespace monitor
