/*
 * Answers the core's hooks by handing them to the objects that do the work: the launcher, the link
 * test, the scan table, the name files and the windows. Attach has to come first, because it
 * stores the monitor and makes the launcher and link test that other hooks dereference unchecked.
 * The status and version windows are modeless, so they live in owning pointers and are asked
 * whether they are still open. The site monitor is modal and lives on the stack of its own hook.
 */
#include "monitor/monitor_parts.h"

#include "monitor/card_check/diag_sheet.h"
#include "monitor/launcher/radio.h"
#include "monitor/resources.h"
#include "monitor/site/site_sheet.h"
#include "monitor/stations/ap_name_lookup.h"
#include "monitor/texts.h"
#include "platform/ui/user32.h"
#include "platform/win32/time.h"

namespace monitor {

void MonitorParts::Attach(Monitor& m) {
    m_ = &m;
    launcher_ = std::make_unique<Launcher>(m);
    linkTest_ = std::make_unique<LinkTest>(m, names_);
    // The lambda holds this object's address and looks the name up when it is called, so names
    // loaded later are found, and the object must not be moved once attached.
    scanTable_.setNameSource(
        [this](const Mac& mac) { return names_.Lookup(mac, LoadText(*m_, sid::Unknown)); });
}

void MonitorParts::Cmonsheet() {
    SiteContext site{*m_, scanTable_, names_, *linkTest_};
    monitor::Cmonsheet sheet(site, status_ ? status_->hwnd() : m_->mainWindow);
    // The pointer is valid only while doModal runs; it is cleared before the sheet leaves scope,
    // so siteMonitor() never hands out a dead window.
    siteMonitor_ = &sheet;
    sheet.doModal();
    siteMonitor_ = nullptr;
}

void MonitorParts::OnScanResults(std::span<const uint16_t> record, size_t dataBytes) {
    // The link test's start time moves only when the scan table answers true for the record.
    if (scanTable_.OnScanResults(record, dataBytes)) linkTest_->setTestStart(win32::crtTime());
}

void MonitorParts::InitStations() {
    linkTest_->InitStations();
}

void MonitorParts::ForgetAccessPointName() {
    linkTest_->ForgetAccessPointName();
}

void MonitorParts::ResetLinkTest() {
    linkTest_->ResetLinkTest();
}

void MonitorParts::SetStationSlot0Address(const Mac& mac) {
    linkTest_->station(0).mac = mac;
}

void MonitorParts::ResetStationIndex() {
    linkTest_->setCurrentStation(0);
}

void MonitorParts::ApNameLookupStep() {
    monitor::ApNameLookupStep(*m_, *linkTest_, cache_);
}

void MonitorParts::ResetMonitorStateTail() {
    linkTest_->setLostLimit(LinkTest::kDefaultLostLimit);
    linkTest_->lookupStep = 0;
    // Both folders are set before LoadNames runs, so the names are loaded with the program's
    // folder in place.
    names_.setFolder(m_->programFolder);
    cache_.setFolder(m_->programFolder);
    names_.LoadNames();
}

void MonitorParts::SaveNames() {
    names_.SaveNames();
}

void MonitorParts::SaveCache() {
    cache_.SaveCache();
}

void MonitorParts::BuildProfileList(win32::HMENU trayPopup) {
    // The list is rebuilt first because the popup is filled from it.
    profiles_.Build(*m_, *launcher_);
    FillProfilePopup(*m_, profiles_, trayPopup);
}

uint32_t MonitorParts::SendAppletCommand(uint32_t code) {
    return launcher_->SendAppletCommand(code);
}

int MonitorParts::GetAdapterCount() {
    return launcher_->GetAdapterCount();
}

void MonitorParts::AfterProfileChange() {
    monitor::AfterProfileChange(*m_);
}

void MonitorParts::SetRadio(bool on) {
    monitor::SetRadio(*m_, *launcher_, on);
}

int MonitorParts::OpenWirelessProperties() {
    return monitor::OpenWirelessProperties(*m_);
}

int MonitorParts::ZeroConfigService(int op) {
    return monitor::ZeroConfigService(*scm_, op);
}

void MonitorParts::BuildShortcutNames() {
    shortcut_ = monitor::BuildShortcutNames(*m_);
}

int MonitorParts::CreateStartupShortcut() {
    // The names are worked out again at each call, so shortcut_ need not have been filled before.
    BuildShortcutNames();
    return monitor::CreateStartupShortcut(*m_, shortcut_.program, shortcut_.folder, shortcut_.link,
                                          false);
}

void MonitorParts::ShowStatusWindow() {
    if (StatusWindowOpen()) {
        win32::SetForegroundWindow(status_->hwnd());
        return;
    }
    status_ = std::make_unique<CStatusDlg>(*m_, *launcher_, profiles_);
    // A window that could not be created is dropped at once, so status_ holds no object without a
    // window.
    if (!status_->createModeless(nullptr)) {
        status_.reset();
        return;
    }
    win32::ShowWindow(status_->hwnd(), win32::SW_SHOW);
}

bool MonitorParts::StatusWindowOpen() {
    return status_ && status_->open();
}

int MonitorParts::RefreshStatusText() {
    return StatusWindowOpen() ? status_->RefreshStatusText() : 0;
}

void MonitorParts::RefreshMenus() {
    if (StatusWindowOpen()) status_->RefreshMenus();
}

void MonitorParts::DestroyStatusWindow() {
    // A window already closed still has its object here; then only the object is freed.
    if (StatusWindowOpen()) win32::DestroyWindow(status_->hwnd());
    status_.reset();
}

void MonitorParts::Cdiagsheet() {
    RunCardCheck(*m_, *linkTest_);
}

void MonitorParts::ShowVersionDialog() {
    if (versionWindow()) return;
    version_ = std::make_unique<CVersionDlg>(*m_);
    if (!version_->createModeless(nullptr)) version_.reset();
}

}  // namespace monitor
