/*
 * Builds the monitor's areas and opens its windows. Attach creates the stations, the launcher, the
 * windows and the modem for one Monitor, and MonitorWindows then runs its dialogs on the hosts and
 * services made there. The status and version windows are modeless and owned here, while the
 * sheets run modally on the stack.
 */
#include "monitor/monitor_areas.h"

#include "monitor/card_check/diag_sheet.h"
#include "monitor/demo/demo_seam.h"
#include "monitor/link_sheet/link_sheet.h"
#include "monitor/modem/modem_control.h"
#include "monitor/site/site_sheet.h"
#include "monitor/tray/tray_dlg.h"
#include "platform/ui/user32.h"

namespace monitor {

void MonitorWindows::ShowStatusWindow() {
    if (StatusWindowOpen()) {
        win32::SetForegroundWindow(status_->hwnd());
        return;
    }
    // A dialog closed earlier may still be held here; the assignment replaces it.
    status_ = std::make_unique<CStatusDlg>(statusHost_, launcher_);
    if (!status_->createModeless(nullptr)) {
        status_.reset();
        return;
    }
    win32::ShowWindow(status_->hwnd(), win32::SW_SHOW);
}

bool MonitorWindows::StatusWindowOpen() {
    return status_ && status_->open();
}

int MonitorWindows::RefreshStatusText() {
    return StatusWindowOpen() ? status_->RefreshStatusText() : 0;
}

void MonitorWindows::RefreshMenus() {
    if (StatusWindowOpen()) status_->RefreshMenus();
}

void MonitorWindows::DestroyStatusWindow() {
    if (StatusWindowOpen()) win32::DestroyWindow(status_->hwnd());
    // Comes after DestroyWindow, so that the object is still there for the messages its window
    // gets while closing.
    status_.reset();
}

void MonitorWindows::Cdiagsheet() {
    RunCardCheck(toolSheetHost_, stations_.linkTest());
}

void MonitorWindows::Clinksheet() {
    // Qualified, because inside this method the plain name means the method itself.
    monitor::Clinksheet sheet(toolSheetHost_, stations_.linkTest(), nullptr);
    sheet.doModal();
}

void MonitorWindows::Cmonsheet() {
    SiteContext site{toolSheetHost_, stations_.scanView(), stations_.names(), stations_.linkTest()};
    monitor::Cmonsheet sheet(site, status_ ? status_->hwnd() : m_.mainWindow);
    // Points to a local object, so it is valid only while doModal runs and is cleared before the
    // sheet goes.
    siteMonitor_ = &sheet;
    sheet.doModal();
    siteMonitor_ = nullptr;
}

void MonitorWindows::CCertDlg() {
    RunCertification(toolSheetHost_, stations_.linkTest(), cert_);
}

void MonitorWindows::ShowVersionDialog() {
    if (versionWindow()) return;
    version_ = std::make_unique<CVersionDlg>(versionHost_);
    if (!version_->createModeless(nullptr)) version_.reset();
}

MonitorAreas::MonitorAreas(ModemMaker makeModem, std::unique_ptr<DemoArea> demo)
    : makeModem_(std::move(makeModem)), demo_(std::move(demo)) {}

MonitorAreas::~MonitorAreas() = default;

// Runs inside Monitor's constructor, before most members of m exist, so what is built here may
// keep m but not read those members yet. The windows take references to the stations and the
// launcher, which must come first.
void MonitorAreas::Attach(Monitor& m) {
    m_ = &m;
    stations_ = std::make_unique<Stations>(std::make_unique<MonitorStationsHost>(m));
    launcher_ = std::make_unique<LauncherServices>(std::make_unique<MonitorLauncherHost>(m));
    windows_ = std::make_unique<MonitorWindows>(m, *stations_, *launcher_);
    modem_ = makeModem_(m);
}

MonitorAreas::ModemMaker MonitorAreas::realModem() {
    return [](Monitor& m) {
        return std::make_unique<ModemControl>(std::make_unique<MonitorModemHost>(m));
    };
}

std::unique_ptr<DemoArea> MonitorAreas::realDemo() {
    return std::make_unique<demo::DemoSeam>();
}

int MonitorAreas::RunMainWindow(Monitor& m, win32::UINT instanceMessage) {
    return RunTrayWindow(m, instanceMessage);
}

int MonitorAreas::RunTrayWindow(Monitor& m, win32::UINT instanceMessage) {
    MonitorTrayHost host(m);
    return monitor::RunTrayWindow(host, instanceMessage);
}

ModemControl& MonitorAreas::modemControl() {
    // Needs Attach to have run; throws std::bad_cast if the maker supplied another kind of
    // ModemArea.
    return dynamic_cast<ModemControl&>(*modem_);
}

}  // namespace monitor
