// Areas that do nothing, for tests of the core and of one area alone: each
// call answers what a monitor without that area would see. CoreAreas is the
// real monitor without a gateway modem and without the demo simulator.
#pragma once

#include <memory>

#include "monitor/areas.h"
#include "monitor/monitor_areas.h"

namespace monitor::testing {

class InertStations : public StationsArea {
  public:
    AccessPointState& accessPoint() override { return accessPoint_; }
    void InitStations() override {}
    void ForgetAccessPointName() override {}
    void ResetLinkTest() override {}
    void SetStationSlot0Address(const Mac&) override {}
    void ResetStationIndex() override {}
    void ApNameLookupStep() override {}
    void ResetMonitorStateTail() override {}
    void SaveNames() override {}
    void SaveCache() override {}

  private:
    AccessPointState accessPoint_;
};

class InertLauncher : public LauncherArea {
  public:
    void BuildProfileList(win32::HMENU) override {}
    void BuildShortcutNames() override {}
    uint32_t SendAppletCommand(uint32_t) override { return 0x8000; }
    int GetAdapterCount() override { return -1; }
    void AfterProfileChange() override {}
    void SetRadio(bool) override {}
    int OpenWirelessProperties() override { return 0; }
    int ZeroConfigService(int) override { return 0; }
    int CreateStartupShortcut() override { return 0; }
};

class InertWindows : public WindowsArea {
  public:
    void ShowStatusWindow() override {}
    bool StatusWindowOpen() override { return false; }
    int RefreshStatusText() override { return 0; }
    void RefreshMenus() override {}
    void DestroyStatusWindow() override {}
    void Cdiagsheet() override {}
    void Clinksheet() override {}
    void Cmonsheet() override {}
    void CCertDlg() override {}
    void ShowVersionDialog() override {}
};

class InertModem final : public ModemArea {
  public:
    int CreateModemControl() override { return 1; }
    void DestroyModemControl() override {}
    void UpdateModemState() override {}
    void ShowModemIcon() override {}
    void RequestStatus() override {}
    void RequestConnect() override {}
    void RequestDisconnect() override {}
    void ForgetModemState() override {}
    const std::string& statusText() const override { return line; }
    bool HasModem() override { return false; }
    void BeginNameSearch(const std::string&) override {}
    int IsNameFound(const std::string&) override { return 0; }
    int SearchStep(const std::string&, int) override { return 0; }
    int FindModemKind(const std::string&) override { return 0; }

    // The modem line a test shows.
    std::string line;
};

// Without the simulator "/s" finds no demo and the monitor runs as usual.
class InertDemo final : public DemoArea {
  public:
    RequestSeam* StartDemo() override { return nullptr; }
};

// Every area inert; a test may put its own launcher or windows in place.
class InertAreas : public AreaSet {
  public:
    void Attach(Monitor&) override {}
    StationsArea& stations() override { return stations_; }
    LauncherArea& launcher() override { return launcherInPlace ? *launcherInPlace : launcher_; }
    WindowsArea& windows() override { return windowsInPlace ? *windowsInPlace : windows_; }
    ModemArea& modem() override { return modem_; }
    InertModem& inertModem() { return modem_; }
    DemoArea& demo() override { return demo_; }
    // The core's tests run the real main window over the inert areas.
    int RunMainWindow(Monitor& m, win32::UINT instanceMessage) override {
        return MonitorAreas::RunTrayWindow(m, instanceMessage);
    }

  protected:
    LauncherArea* launcherInPlace = nullptr;
    WindowsArea* windowsInPlace = nullptr;

  private:
    InertStations stations_;
    InertLauncher launcher_;
    InertWindows windows_;
    InertModem modem_;
    InertDemo demo_;
};

struct CoreAreas : MonitorAreas {
    CoreAreas()
        : MonitorAreas([](Monitor&) { return std::make_unique<InertModem>(); },
                       std::make_unique<InertDemo>()) {}
};

}  // namespace monitor::testing
