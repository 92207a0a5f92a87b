// The status monitor put together: one object per area, made when the
// monitor is, and the windows the tray and the status window open over
// them. The program's entry and the tests' monitors are made of this.
#pragma once

#include <functional>
#include <memory>

#include "monitor/area_hosts.h"
#include "monitor/areas.h"
#include "monitor/certification/cert_dlg.h"
#include "monitor/launcher/launcher_services.h"
#include "monitor/stations/stations.h"
#include "monitor/status/status_dlg.h"
#include "monitor/version/version_dlg.h"

namespace monitor {

class Cmonsheet;
class ModemControl;

// The status window, the version window, the tool sheets and the
// certification test, over the stations and the launcher.
class MonitorWindows final : public WindowsArea {
  public:
    MonitorWindows(Monitor& m, Stations& stations, LauncherServices& launcher)
        : m_(m), stations_(stations), launcher_(launcher) {}

    void ShowStatusWindow() override;
    bool StatusWindowOpen() override;
    int RefreshStatusText() override;
    void RefreshMenus() override;
    void DestroyStatusWindow() override;
    void Cdiagsheet() override;
    void Clinksheet() override;
    void Cmonsheet() override;
    void CCertDlg() override;
    void ShowVersionDialog() override;

    CStatusDlg* statusWindow() { return StatusWindowOpen() ? status_.get() : nullptr; }
    CVersionDlg* versionWindow() { return version_ && version_->open() ? version_.get() : nullptr; }
    // The site monitor while it runs, else null.
    class Cmonsheet* siteMonitor() {
        return siteMonitor_;
    }
    CertState& certState() { return cert_; }

  private:
    Monitor& m_;
    Stations& stations_;
    LauncherServices& launcher_;
    std::unique_ptr<CStatusDlg> status_;
    std::unique_ptr<CVersionDlg> version_;
    class Cmonsheet* siteMonitor_ = nullptr;
    CertState cert_;
    MonitorStatusHost statusHost_{m_};
    MonitorVersionHost versionHost_{m_};
    // The tool sheets' view, shared by the three sheets.
    MonitorToolSheetHost toolSheetHost_{m_};
};

class MonitorAreas : public AreaSet {
  public:
    // The modem is made for the monitor; the demo simulator answers "/s".
    using ModemMaker = std::function<std::unique_ptr<ModemArea>(Monitor&)>;
    explicit MonitorAreas(ModemMaker makeModem = realModem(),
                          std::unique_ptr<DemoArea> demo = realDemo());
    ~MonitorAreas() override;

    void Attach(Monitor& m) override;
    StationsArea& stations() override { return *stations_; }
    LauncherArea& launcher() override { return *launcher_; }
    WindowsArea& windows() override { return *windows_; }
    ModemArea& modem() override { return *modem_; }
    DemoArea& demo() override { return *demo_; }
    int RunMainWindow(Monitor& m, win32::UINT instanceMessage) override;

    // The program's main window over any set of areas: the core's tests run
    // it over inert ones.
    static int RunTrayWindow(Monitor& m, win32::UINT instanceMessage);
    static ModemMaker realModem();
    static std::unique_ptr<DemoArea> realDemo();

    // What tests and the machine tool look at.
    Monitor* monitor() { return m_; }
    LinkTest& linkTest() { return stations_->linkTest(); }
    CApNameTable& names() { return stations_->names(); }
    CApInfoCache& cache() { return stations_->cache(); }
    ScanTable& scanTable() { return stations_->scanTable(); }
    ScanView& scanView() { return stations_->scanView(); }
    Launcher& appletLauncher() { return launcher_->launcher(); }
    const ProfileList& profiles() const { return launcher_->profiles(); }
    void setServiceControl(std::unique_ptr<ServiceControl> scm) {
        launcher_->setServiceControl(std::move(scm));
    }
    CStatusDlg* statusWindow() { return windows_->statusWindow(); }
    CVersionDlg* versionWindow() { return windows_->versionWindow(); }
    class Cmonsheet* siteMonitor() {
        return windows_->siteMonitor();
    }
    CertState& certState() { return windows_->certState(); }
    ModemControl& modemControl();

  private:
    ModemMaker makeModem_;
    Monitor* m_ = nullptr;
    std::unique_ptr<DemoArea> demo_;
    std::unique_ptr<Stations> stations_;
    std::unique_ptr<LauncherServices> launcher_;
    std::unique_ptr<MonitorWindows> windows_;
    std::unique_ptr<ModemArea> modem_;
};

}  // namespace monitor
