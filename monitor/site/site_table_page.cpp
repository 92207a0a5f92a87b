/*
 * Shows the filtered access points as a grid of static controls, with a combo box above each
 * column choosing what it displays. LayoutColumns reads the combos into kinds_, closes gaps and
 * places the columns that fit; RefreshTable, called on the sheet's tick, then paints the rows from
 * scroll_ onwards by those kinds. A kind is an index into kindTable_, with 0 for off, and the same
 * number selects the case in paintCell. The kinds are loaded from the stored settings at
 * construction and saved when the window is destroyed.
 */
#include "monitor/site/site_table_page.h"

#include <algorithm>

#include "monitor/display.h"
#include "monitor/log/reg_dword.h"
#include "monitor/site/site_texts.h"
#include "monitor/tool_sheet.h"
#include "platform/ui/controls.h"

namespace monitor {

namespace {

constexpr int kScrollBar = 1024, kSort = 1041, kReset = 1042, kFreeze = 1058, kReportedNote = 1220;
// The column combos have consecutive ids from here, one for each column.
constexpr int kFirstCombo = 1044;
constexpr int kLeft = 5, kGap = 10, kComboTop = 5, kDropHeight = 300;
constexpr int kCellTop = 30, kRowPitch = 25, kCellHeight = 15;
constexpr int kSnrBarMax = 48, kLevelBarMax = 55;

void show(win32::HWND h, bool visible) {
    win32::ShowWindow(h, visible ? win32::SW_SHOW : win32::SW_HIDE);
}

// The control answers -1 when nothing is selected. That and a value past the table both count as
// off, so the result can index kindTable_.
int comboSelection(win32::HWND combo) {
    const auto sel = win32::SendMessage(combo, win32::CB_GETCURSEL, 0, 0);
    return sel < 0 || sel >= Cmontst::kKinds ? 0 : static_cast<int>(sel);
}

}  // namespace

Cmontst::Cmontst(SiteContext& c, SiteSheetLink& sheet)
    : LoggingToolPage(kDialogId, c.host, sheet), c_(c) {
    const ToolSheetHost& host = c.host;
    const std::string snr = host.Text(site::Snr), signal = host.Text(site::Signal),
                      noise = host.Text(site::Noise), db = host.Text(site::Db),
                      dbm = host.Text(site::Dbm);
    // The order is binding: the combos list the titles in this order, the stored settings keep the
    // position, and paintCell switches on it. A new kind belongs at the end, or saved columns
    // change their meaning.
    kindTable_ = {{{80, host.Text(site::Off), 0},
                   {90, host.Text(site::MacAddress), 1},
                   {200, host.Text(site::ApName), 2},
                   {80, snr, 3},
                   {80, signal, 4},
                   {80, noise, 5},
                   {80, snr + "(" + db + ")", 6},
                   {80, signal + "(" + dbm + ")", 7},
                   {80, noise + "(" + dbm + ")", 8},
                   {80, host.Text(site::Channel), 9}}};
    for (int col = 0; col < kColumns; ++col) {
        comboIds_[col] = kFirstCombo + col;
        const uint32_t v = GetRegDword(host, site::kColumnValues[col], site::kColumnDefaults[col]);
        // A stored value past the table falls back to off instead of indexing beyond it.
        kinds_[col] = v < kKinds ? static_cast<int>(v) : 0;
        onCommand(static_cast<win32::WORD>(comboIds_[col]), win32::CBN_SELENDOK,
                  [this] { LayoutColumns(); });
    }
    // The first column decides the sort order, and the button's text names it.
    onCommand(kSort, win32::BN_CLICKED, [this] { c_.table.SortScanTable(kinds_[0]); });
    onCommand(kReset, win32::BN_CLICKED, [this] { c_.table.RequestTableReset(); });
    onCommand(kFreeze, win32::BN_CLICKED, [this] {
        // Freezing stops only the repainting in RefreshTable; scans and filtering go on, so the
        // next refresh after unfreezing shows the current state.
        frozen_ = !frozen_;
        win32::SetWindowText(item(kFreeze),
                             c_.host.Text(frozen_ ? site::Unfreeze : site::Freeze).c_str());
    });
    onMessage(win32::WM_VSCROLL, [this](win32::WPARAM w, win32::LPARAM l) -> win32::LRESULT {
        // Messages from another scroll bar, or from none, are ignored.
        if (reinterpret_cast<win32::HWND>(l) == item(kScrollBar))
            onScroll(win32::LOWORD(w), static_cast<int16_t>(win32::HIWORD(w)));
        return 0;
    });
    onMessage(win32::WM_DESTROY, [this](win32::WPARAM, win32::LPARAM) -> win32::LRESULT {
        saveColumns();
        return 0;
    });
    onCommand(ui::kIdHelp, [this] { OpenToolHelp(c_.host, site::kHelpFile, site::kTableHelp); });
}

win32::BOOL Cmontst::onInitDialog() {
    char text[80] = {};
    // The button's own text is kept because LayoutColumns puts a column title after it each time.
    // Reading it back later would pile up the titles.
    win32::GetWindowText(item(kSort), text, sizeof text);
    sortText_ = text;
    for (int col = 0; col < kColumns; ++col) {
        const win32::HWND combo = item(comboIds_[col]);
        for (const MonitorColumnKind& k : kindTable_)
            win32::SendMessage(combo, win32::CB_ADDSTRING, 0,
                               reinterpret_cast<win32::LPARAM>(k.title.c_str()));
        // The loaded kind must be selected in the combo here, since LayoutColumns takes the kinds
        // from the combos and would otherwise read them as off.
        win32::SendMessage(combo, win32::CB_SETCURSEL, static_cast<win32::WPARAM>(kinds_[col]), 0);
    }
    const win32::LRESULT font = win32::SendMessage(item(comboIds_[0]), win32::WM_GETFONT, 0, 0);
    for (auto& column : cells_)
        for (win32::HWND& cell : column) {
            // The cells start hidden and without size: LayoutColumns gives them their place and
            // paintCell shows them. As child windows they are destroyed along with the page.
            cell = win32::CreateWindowEx(0, win32::WC_STATIC, "",
                                         win32::WS_CHILD | win32::SS_LEFT | win32::SS_SUNKEN, 0, 0,
                                         0, 0, hwnd(), nullptr, nullptr, nullptr);
            win32::SendMessage(cell, win32::WM_SETFONT, static_cast<win32::WPARAM>(font), 0);
        }
    scroll_ = 0;
    const win32::HWND bar = item(kScrollBar);
    win32::SetScrollRange(bar, win32::SB_CTL, 0, kRows, win32::FALSE);
    win32::SetScrollPos(bar, win32::SB_CTL, 0, win32::TRUE);
    show(bar, false);
    // Layout comes before the refresh because painting depends on the final kinds_.
    LayoutColumns();
    RefreshTable();
    return PropertyPage::onInitDialog();
}

win32::BOOL Cmontst::onSetActive() {
    PlaceToolPage(*this);
    return PropertyPage::onSetActive();
}

// Saves the kinds as the last layout left them, with gaps closed and a column that did not fit
// stored as off.
void Cmontst::saveColumns() const {
    for (int col = 0; col < kColumns; ++col)
        SetRegDword(c_.host, site::kColumnValues[col], static_cast<uint32_t>(kinds_[col]));
}

void Cmontst::LayoutColumns() {
    for (int col = 0; col < kColumns; ++col) kinds_[col] = comboSelection(item(comboIds_[col]));
    // Close the gaps: every column off takes the next chosen kind to its right.
    for (int col = 0; col < kColumns; ++col) {
        // Kinds 0, 3, 0, 1 become 3, 0, 0, 1 and then 3, 1, 0, 0: the chosen columns keep their
        // order and the empty ones end up on the right.
        if (kinds_[col] != 0) continue;
        for (int right = col + 1; right < kColumns; ++right)
            if (kinds_[right] != 0) {
                std::swap(kinds_[col], kinds_[right]);
                break;
            }
    }
    win32::RECT client{};
    win32::GetClientRect(hwnd(), &client);
    const int width = client.right;
    int x = kLeft;
    bool offComboShown = false;
    for (int col = 0; col < kColumns; ++col) {
        const win32::HWND combo = item(comboIds_[col]);
        if (kinds_[col] > 0) {
            const int w = kindTable_[kinds_[col]].width;
            // A column needs its width and a gap, with another gap kept free at the right edge. On
            // a page 400 wide, a column of 200 at x = 5 needs 215 of 390 and fits; a second one at
            // x = 215 would need 425 and does not.
            if (x + w + kGap <= width - kGap) {
                win32::SendMessage(combo, win32::CB_SETCURSEL,
                                   static_cast<win32::WPARAM>(kinds_[col]), 0);
                // For a drop-down combo the height includes the opened list, hence the 300.
                win32::SetWindowPos(combo, nullptr, x, kComboTop, w, kDropHeight,
                                    win32::SWP_NOZORDER);
                show(combo, true);
                // The cells are only placed here; whether they show depends on their entry and is
                // settled in paintCell.
                for (int row = 0; row < kRows; ++row)
                    win32::SetWindowPos(cells_[col][row], nullptr, x, kCellTop + kRowPitch * row, w,
                                        kCellHeight, win32::SWP_NOZORDER);
                x += w + kGap;
                continue;
            }
            // Hidden, so that a later column that fits takes this place alone.
            kinds_[col] = 0;
            win32::SendMessage(combo, win32::CB_SETCURSEL, 0, 0);
            show(combo, false);
            for (win32::HWND cell : cells_[col]) show(cell, false);
            // The column is switched off before the message box opens, because the box keeps
            // handling messages and a tick may repaint the table meanwhile.
            win32::MessageBox(hwnd(), c_.host.Text(site::DoesNotFit).c_str(),
                              c_.host.appName().c_str(), win32::MB_OK);
            continue;
        }
        win32::SendMessage(combo, win32::CB_SETCURSEL, 0, 0);
        for (win32::HWND cell : cells_[col]) show(cell, false);
        const int w = kindTable_[0].width;
        // One switched-off combo stays visible after the last used column, if there is room, so
        // that the user can add another column. The remaining ones are hidden.
        if (!offComboShown && x + w + kGap <= width - kGap) {
            win32::SetWindowPos(combo, nullptr, x, kComboTop, w, kDropHeight, win32::SWP_NOZORDER);
            show(combo, true);
            offComboShown = true;
        } else {
            show(combo, false);
        }
    }
    const std::string sort = sortText_ + " " + kindTable_[kinds_[0]].title;
    win32::SetWindowText(item(kSort), sort.c_str());
}

void Cmontst::RefreshTable() {
    if (frozen_) return;
    const int count = c_.table.filteredCount();
    const win32::HWND bar = item(kScrollBar);
    if (count <= kRows) {
        show(bar, false);
        // When all rows fit there is nothing to scroll, and an old offset would hide the first
        // entries.
        scroll_ = 0;
    } else {
        win32::SetScrollRange(bar, win32::SB_CTL, 0, count, win32::FALSE);
        // The list may have shrunk since the last tick. With three entries more than kRows, the
        // offset is held to 3 at most, so the last page stays full.
        scroll_ = std::min(scroll_, count - kRows);
        win32::SetScrollPos(bar, win32::SB_CTL, scroll_, win32::TRUE);
        show(bar, true);
    }
    // Cleared before painting and set again by paintCell, so the note reflects the names now on
    // view.
    reportedName_ = false;
    const auto& filtered = c_.table.filteredEntries();
    bool ended = false;
    for (int row = 0; row < kRows; ++row) {
        // After the first negative index nothing more is read from the list; the rows below get no
        // entry and are hidden.
        const int32_t index = ended ? -1 : filtered[static_cast<size_t>(scroll_ + row)];
        ended = index < 0;
        const ScanTableEntry* e = ended ? nullptr : &c_.table.entry(index);
        for (int col = 0; col < kColumns; ++col) paintCell(cells_[col][row], kinds_[col], e);
    }
    show(item(kReportedNote), reportedName_);
}

// Paints one cell, and hides it when there is no entry, the entry has no access point name or the
// column is off.
void Cmontst::paintCell(win32::HWND cell, int kind, const ScanTableEntry* e) {
    if (!e || e->apName[0] == '\0') kind = 0;
    show(cell, kind > 0);
    if (kind == 0) return;
    const int difference = e->signal - e->noise;
    // A signal below the noise counts as 0 here: signal 30 and noise 10 give 20, while 10 and 30
    // give 0. The log writes the negative difference instead.
    const int s = difference > 0 ? difference & 0xFF : 0;
    const auto& scale = c_.host.card().scaleThreshold;
    DisplayThresholds& t = c_.host.display();
    // The thresholds live in display state shared through the host, so they are set from the card
    // again before a level is classified.
    SetClassThresholds(t, scale[2 + 4], scale[2 + 3]);
    switch (kind) {
        case 1:
            SetTextIfChanged(cell, ShownAddress(c_, *e));
            return;
        case 2: {
            const std::string name = ApDisplayName(c_, e->bssid);
            // A leading '*' in a painted name makes RefreshTable show the note.
            if (!name.empty() && name[0] == '*') reportedName_ = true;
            SetTextIfChanged(cell, name);
            return;
        }
        case 3:
            // Clears text left from another kind, which would otherwise remain with the bar.
            SetTextIfChanged(cell, "");
            DrawLevelBar(t, cell, ClampSnr(static_cast<unsigned>(s)), kSnrBarMax,
                         ClassifyLevel(t, static_cast<unsigned>(s)), 1);
            return;
        case 4:
        case 5:
            SetTextIfChanged(cell, "");
            DrawLevelBar(t, cell, RawToBar(kind == 4 ? e->signal : e->noise), kLevelBarMax, 0, 1);
            return;
        case 6:
            SetTextIfChanged(cell, std::to_string(s));
            return;
        case 7:
            SetTextIfChanged(cell, std::to_string(RawToDbm(e->signal)));
            return;
        case 8:
            SetTextIfChanged(cell, std::to_string(RawToDbm(e->noise)));
            return;
        // Only kind 9, the channel, arrives here, as kinds_ is kept within the table.
        default:
            SetTextIfChanged(cell, std::to_string(e->channel));
            return;
    }
}

void Cmontst::onScroll(win32::WORD code, int thumb) {
    const int count = c_.table.filteredCount();
    switch (code) {
        case win32::SB_LINEUP:
            if (scroll_ > 0) --scroll_;
            break;
        case win32::SB_LINEDOWN:
            // The last offset still fills the grid. With no more entries than rows the limit is 0
            // or less, so the offset does not move.
            if (scroll_ < count - kRows) ++scroll_;
            break;
        case win32::SB_THUMBPOSITION:
        case win32::SB_THUMBTRACK:
            // The outer max comes last on purpose: with two entries fewer than rows, the inner
            // result is at most -2 and the offset becomes 0.
            scroll_ = std::max(0, std::min(thumb, count - kRows));
            break;
        default:
            return;
    }
    // Only the thumb moves at once; the rows follow at the next RefreshTable, and while frozen
    // they wait until the table is released.
    win32::SetScrollPos(item(kScrollBar), win32::SB_CTL, scroll_, win32::TRUE);
}

}  // namespace monitor
