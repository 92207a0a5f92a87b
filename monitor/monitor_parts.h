// The monitor's later parts as SMKIV runs them: each hook of the core goes
// to the object of its area.
#pragma once

#include <memory>

#include "monitor/later_parts.h"
#include "monitor/launcher/launcher.h"
#include "monitor/launcher/profile_menu.h"
#include "monitor/launcher/shell_services.h"
#include "monitor/site/scan_table.h"
#include "monitor/stations/ap_info_cache.h"
#include "monitor/stations/ap_name_table.h"
#include "monitor/stations/link_engine.h"
#include "monitor/status/status_dlg.h"
#include "monitor/version/version_dlg.h"

namespace monitor {

class MonitorParts : public LaterParts {
  public:
    void Attach(Monitor& m) override;

    // The link-test stations, the access point's name and the name files.
    void InitStations() override;
    void ForgetAccessPointName() override;
    void ResetLinkTest() override;
    void SetStationSlot0Address(const Mac& mac) override;
    void ResetStationIndex() override;
    void ApNameLookupStep() override;
    void ResetMonitorStateTail() override;
    void SaveNames() override;
    void SaveCache() override;

    // The applet launcher, the profile list and the radio.
    void BuildProfileList(win32::HMENU trayPopup) override;
    uint32_t SendAppletCommand(uint32_t code) override;
    int GetAdapterCount() override;
    void AfterProfileChange() override;
    void SetRadio(bool on) override;
    // The XP page and service, the startup shortcut.
    int OpenWirelessProperties() override;
    int ZeroConfigService(int op) override;
    void BuildShortcutNames() override;
    int CreateStartupShortcut() override;

    // The status window.
    void ShowStatusWindow() override;
    bool StatusWindowOpen() override;
    int RefreshStatusText() override;
    void RefreshMenus() override;
    void DestroyStatusWindow() override;

    // The scan table the queue reader fills.
    void OnScanResults(std::span<const uint16_t> record, size_t dataBytes) override;
    ScanTable& scanTable() { return scanTable_; }
    // The site monitor, run modally over the status window.
    void Cmonsheet() override;
    // The site monitor while it runs, else null.
    class Cmonsheet* siteMonitor() {
        return siteMonitor_;
    }
    CStatusDlg* statusWindow() { return StatusWindowOpen() ? status_.get() : nullptr; }

    // The tool sheets, each run modally.
    void Cdiagsheet() override;
    void Clinksheet() override;

    // The version window: one at a time, its texts those of its opening.
    void ShowVersionDialog() override;
    CVersionDlg* versionWindow() { return version_ && version_->open() ? version_.get() : nullptr; }

    // Tests put a scripted service control manager in place.
    void setServiceControl(std::unique_ptr<ServiceControl> scm) { scm_ = std::move(scm); }

    Monitor* monitor() { return m_; }
    LinkTest& linkTest() { return *linkTest_; }
    CApNameTable& names() { return names_; }
    CApInfoCache& cache() { return cache_; }
    Launcher& launcher() { return *launcher_; }
    const ProfileList& profiles() const { return profiles_; }

  private:
    Monitor* m_ = nullptr;
    std::unique_ptr<Launcher> launcher_;
    ProfileList profiles_;
    std::unique_ptr<ServiceControl> scm_ = makeServiceControl();
    ShortcutNames shortcut_;
    std::unique_ptr<CStatusDlg> status_;
    std::unique_ptr<CVersionDlg> version_;
    CApNameTable names_;
    CApInfoCache cache_;
    std::unique_ptr<LinkTest> linkTest_;
    ScanTable scanTable_;
    class Cmonsheet* siteMonitor_ = nullptr;
};

}  // namespace monitor
