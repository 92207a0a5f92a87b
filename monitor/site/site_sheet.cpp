/*
 * Runs the site monitor as a sheet of four pages over one shared SiteContext, driven by a 250 ms
 * timer. A tick polls the card, counts down to the next scan request, takes in the engine's
 * messages, filters the table and then updates the page in front. Driver work sits between
 * OpenSession and CloseSession, and logging and the icons follow after the close. The log page and
 * the log writer are given the same LogSettings, so what the user sets on the page steers the
 * writer on the next tick.
 */
#include "monitor/site/site_sheet.h"

#include <algorithm>

#include "adapter/lib/os_type.h"
#include "adapter/shared/uil_codes.h"
#include "base/words.h"
#include "monitor/display.h"
#include "monitor/site/site_texts.h"
#include "monitor/texts.h"
#include "platform/ui/controls.h"

namespace monitor {

namespace {

constexpr int kNetworkLabel = 2000, kNetworkValue = 2003;
constexpr int kAnimLeft = 2015, kAnimMiddle = 2016, kAnimRight = 2017, kLogIcon = 2018;
constexpr int kAnimMode = 2;
constexpr int kApplyWidth = 130;
constexpr unsigned kSheetIcon = 3000;
constexpr uint16_t kPeerToPeerPort = 3;
// Ticks until the next scan request: after one the adapter took (results
// cut it to 4), after a refused one, and at the sheet's start.
constexpr int32_t kAfterRequest = 120, kAfterFailure = 2, kAtStart = 2;
// The ScanSSID record: a byte count and 32 bytes of the name to look for.
constexpr size_t kScanNameBytes = 32;
constexpr uint16_t kScanSsidLength = 18;

}  // namespace

// The members are built in the order the class declares them, and log_ must stay ahead of logPage_
// and monitorLog_, which are handed it. The prompt reads hwnd_ only when it is called, by which
// time the window exists.
Cmonsheet::Cmonsheet(SiteContext& c, win32::HWND parent)
    : CStelSheet(c.host, site::Caption, parent, 0),
      c_(c),
      log_(InitialLogSettings(c.host, kMonitorLogKind)),
      network_(c, *this),
      table_(c, *this),
      logPage_(c.host, log_),
      names_(c),
      monitorLog_(c, log_, [this] { return PromptLogComment(c_.host, hwnd_); }) {
    c_.table.setScanCountdown(kAtStart);
    c_.table.RequestTableReset();
    c_.table.ClearFiltered();
    logPage_.SetPosition(kToolPageX, kToolPageY);
    logPage_.UpdateLogButton();
    SessionView& session = c_.host.session();
    // The card is polled before the pages are added because the choice of the first page below
    // depends on its port status and network name.
    session.OpenSession();
    c_.host.PollCardStatus();
    session.CloseSession();
    addPage(&network_);
    addPage(&table_);
    // A station on an access point starts on the table page with its own network selected. In
    // peer-to-peer mode the sheet opens on the network page, the first one added.
    if (c_.host.card().portStatus != kPeerToPeerPort) {
        c_.table.SetSelectedNetwork(c_.host.card().networkName);
        setActivePage(&table_);
    }
    addPage(&logPage_);
    addPage(&names_);
    icon_ = win32::LoadIcon(c_.host.resourceLibrary(), win32::MAKEINTRESOURCE(kSheetIcon));

    onMessage(win32::WM_TIMER, [this](win32::WPARAM id, win32::LPARAM) -> win32::LRESULT {
        if (id == kTimer) Tick();
        return 0;
    });
    onMessage(win32::WM_HELP, [this](win32::WPARAM, win32::LPARAM) { return onHelp(); });
    onMessage(win32::WM_DESTROY, [this](win32::WPARAM w, win32::LPARAM l) -> win32::LRESULT {
        const win32::LRESULT r = defaultProc(win32::WM_DESTROY, w, l);
        LogSheetClosing(c_.host, log_);
        return r;
    });
}

// For a child window the menu argument carries the control's id, which item() needs later. font_
// must be set before the call, as a window created this way does not take over the sheet's font.
void Cmonsheet::createStatic(int id, int x, int y, int width, int height, win32::DWORD style,
                             const std::string& text) {
    const win32::HWND h = win32::CreateWindowEx(
        0, win32::WC_STATIC, text.c_str(), win32::WS_CHILD | win32::WS_VISIBLE | style, x, y, width,
        height, hwnd_, reinterpret_cast<win32::HMENU>(static_cast<uintptr_t>(id)), nullptr,
        nullptr);
    win32::SendMessage(h, win32::WM_SETFONT, reinterpret_cast<win32::WPARAM>(font_), 0);
}

win32::BOOL Cmonsheet::onInitDialog() {
    const win32::BOOL result = CStelSheet::onInitDialog();
    ShowItem(win32::IDOK, false);
    // The sheet's Apply button serves as the log button, which Tick keeps up to date, and is
    // widened for its text.
    SetItemWidth(win32::ID_APPLY_NOW, kApplyWidth);
    send(win32::WM_SETICON, win32::ICON_BIG, reinterpret_cast<win32::LPARAM>(icon_));
    win32::SetWindowText(hwnd_, ToolSheetTitle(c_.host, c_.host.Text(site::TitlePiece)).c_str());

    font_ = reinterpret_cast<win32::HFONT>(send(win32::WM_GETFONT));
    createStatic(kNetworkLabel, 10, 3, 120, 15, win32::SS_LEFT,
                 c_.host.Text(site::NetworkLabel) + " :");
    createStatic(kNetworkValue, 140, 3, 220, 15, win32::SS_LEFT, "");
    createStatic(kAnimLeft, 525, 11, 32, 32, win32::SS_ICON, "");
    createStatic(kAnimMiddle, 557, 11, 32, 32, win32::SS_ICON, "");
    createStatic(kAnimRight, 589, 11, 32, 32, win32::SS_ICON, "");
    createStatic(kLogIcon, 475, 11, 32, 32, win32::SS_ICON, "");
    // The icons are attached by control id, so the statics must exist by now.
    anim_.AttachIcons(hwnd_, kAnimLeft, kAnimMiddle, kAnimRight, kAnimMode);

    c_.table.RequestTableReset();
    c_.table.InitScanTable();
    SessionView& session = c_.host.session();
    session.OpenSession();
    c_.host.PollCardStatus();
    c_.host.ReadConfigSnapshot();
    c_.engine.SendProbeFrame();
    session.CloseSession();
    const auto& scale = c_.host.card().scaleThreshold;
    SetDisplayThresholds(c_.host.display(), scale[2 + 4], scale[2 + 3]);
    SetClassThresholds(c_.host.display(), scale[2 + 4], scale[2 + 3]);
    ShowNetworkText();
    // The timer starts last, since a tick uses the controls and the table set up above.
    StartToolTimer(c_.host, hwnd_, kTimer, kTickMs);
    return result;
}

void Cmonsheet::ShowNetworkText() {
    SetTextIfChanged(item(kNetworkValue), NetworkText(c_));
}

void Cmonsheet::ShowTablePage() {
    setActivePage(&table_);
}

void Cmonsheet::ToggleLogButton() {
    logPage_.ToggleLogging();
    logPage_.UpdateLogButton();
}

win32::LRESULT Cmonsheet::onHelp() {
    const ui::PropertyPage* active = activePage();
    // The log page has no test of its own: its help is what remains when no other page matches.
    win32::UINT context = site::kLogHelp;
    if (active == &table_)
        context = site::kTableHelp;
    else if (active == &network_)
        context = site::kNetworkHelp;
    else if (active == &names_)
        context = site::kNamesHelp;
    OpenToolHelp(c_.host, site::kHelpFile, context);
    return win32::TRUE;
}

// Needs the session open, which Tick sees to.
void Cmonsheet::requestScan() {
    SessionView& session = c_.host.session();
    if (c_.host.osType() == OS_WINXP) {
        // The name to look for goes in as the driver reports it, cut to the field.
        std::array<uint16_t, 2 + 1 + kScanNameBytes / 2> record{kScanSsidLength, RID_SCAN_SSID};
        const std::string& name = c_.host.card().desiredName;
        // The name is cut to the 32 bytes the record holds. For "office" the count word becomes 6,
        // the characters follow from word 3 and the rest stays zero.
        const size_t n = std::min(name.size(), kScanNameBytes);
        record[2] = static_cast<uint16_t>(n);
        bytes::packText(std::string_view(name).substr(0, n), std::span(record).subspan(3));
        session.PutInfoUnmapped(record);
    }
    // An accepted request waits up to 120 ticks, or 30 seconds, unless results shorten it; a
    // refused one is repeated after 2 ticks, or half a second.
    c_.table.setScanCountdown(session.Action(UIL_ACT_SCAN) == UIL_SUCCESS ? kAfterRequest
                                                                          : kAfterFailure);
}

void Cmonsheet::Tick() {
    // The timer is off for the length of the tick, so a slow step such as the comment prompt
    // cannot have a second tick start inside it.
    win32::KillTimer(hwnd_, kTimer);
    SessionView& session = c_.host.session();
    session.OpenSession();
    c_.host.PollCardStatus();
    if (const int32_t left = c_.table.scanCountdown(); left > 0) {
        // The lower count is stored before the request, because requestScan sets the countdown
        // anew and would otherwise be overwritten. Starting from 2, the first tick leaves 1 and
        // the second leaves 0 and asks for the scan. At 0 nothing is counted.
        c_.table.setScanCountdown(left - 1);
        if (left == 1) requestScan();
    }
    const ui::PropertyPage* active = activePage();
    if (active == &network_) network_.TakeFocus();
    // Messages are read before filtering, and filtering comes before the pages, so the page in
    // front shows what arrived in this same tick.
    c_.engine.ReadMessageQueue();
    c_.table.FilterScanTable();
    if (active == &table_) table_.RefreshTable();
    if (active == &network_) network_.FillNetworkList();
    // The session closes before the log step, so a comment prompt does not hold it open.
    session.CloseSession();
    monitorLog_.MonitorLogTick(automaticCounter_);
    // Button and icon follow the log step because it may have changed started and blink.
    logPage_.ApplyLogButton(item(win32::ID_APPLY_NOW), true);
    logPage_.UpdateLogIcon(item(kLogIcon));
    anim_.Animate(c_.host, c_.host.accessPoint(), c_.host.card().trayKind, 0);
    StartToolTimer(c_.host, hwnd_, kTimer, kTickMs);
}

}  // namespace monitor
