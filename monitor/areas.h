// What the monitor's core calls in the areas built on it, one interface per
// area: the link-test stations and the access points' names, the applet
// launcher with its menus and the XP services, the windows the tray and the
// status window open, the gateway modem, and the start of demo mode. Every
// method is pure: an area that leaves one out does not build.
#pragma once

#include <cstdint>
#include <string>

#include "monitor/card_status.h"
#include "platform/ui/types.h"

namespace monitor {

class Monitor;

// What the link test and the name lookup found out about the access point
// and the test stations, as the windows show it.
struct AccessPointState {
    bool answers = false, nameReceived = false, isModem = false, stationChanged = false;
    // Once an access point's name has been shown; it stays set.
    bool nameKnown = false;
    std::string note;
};

class StationsArea {
  public:
    virtual ~StationsArea() = default;
    virtual AccessPointState& accessPoint() = 0;
    virtual void InitStations() = 0;
    virtual void ForgetAccessPointName() = 0;
    // What a profile change resets in the link test.
    virtual void ResetLinkTest() = 0;
    virtual void SetStationSlot0Address(const Mac& mac) = 0;
    virtual void ResetStationIndex() = 0;
    // The name lookup of the poll, at port status 4 or 5.
    virtual void ApNameLookupStep() = 0;
    // The tail of the start-up reset (lost-frame limit, query state, names).
    virtual void ResetMonitorStateTail() = 0;
    virtual void SaveNames() = 0;
    virtual void SaveCache() = 0;
};

class LauncherArea {
  public:
    virtual ~LauncherArea() = default;
    virtual void BuildProfileList(win32::HMENU trayPopup) = 0;
    virtual void BuildShortcutNames() = 0;
    // The applet's result, 0, or 0x8000 when nothing could be delivered.
    virtual uint32_t SendAppletCommand(uint32_t code) = 0;
    virtual int GetAdapterCount() = 0;
    virtual void AfterProfileChange() = 0;
    virtual void SetRadio(bool on) = 0;
    virtual int OpenWirelessProperties() = 0;
    // op 1 query, 2 start, 3 stop: the state, 4 running; 0 on failure.
    virtual int ZeroConfigService(int op) = 0;
    virtual int CreateStartupShortcut() = 0;
};

class WindowsArea {
  public:
    virtual ~WindowsArea() = default;
    // The status window (dialog 1016) and its refreshes.
    virtual void ShowStatusWindow() = 0;
    virtual bool StatusWindowOpen() = 0;
    virtual int RefreshStatusText() = 0;
    virtual void RefreshMenus() = 0;
    virtual void DestroyStatusWindow() = 0;
    // The status window's tool sheets and the certification test, each run
    // modally.
    virtual void Cdiagsheet() = 0;
    virtual void Clinksheet() = 0;
    virtual void Cmonsheet() = 0;
    virtual void CCertDlg() = 0;
    // The version dialog (166), one at a time.
    virtual void ShowVersionDialog() = 0;
};

class ModemArea {
  public:
    virtual ~ModemArea() = default;
    // 1 when the control is there or is not wanted, 0 to try again.
    virtual int CreateModemControl() = 0;
    virtual void DestroyModemControl() = 0;
    virtual void UpdateModemState() = 0;
    virtual void ShowModemIcon() = 0;
    virtual void RequestStatus() = 0;
    virtual void RequestConnect() = 0;
    virtual void RequestDisconnect() = 0;
    // What a profile change resets in the modem display.
    virtual void ForgetModemState() = 0;
    // The status window's modem line, empty without a modem control.
    virtual const std::string& statusText() const = 0;
    // The modem's side of the name lookup; without a modem object nothing
    // is searched for.
    virtual bool HasModem() = 0;
    virtual void BeginNameSearch(const std::string& name) = 0;
    virtual int IsNameFound(const std::string& name) = 0;
    virtual int SearchStep(const std::string& name, int seen) = 0;
    virtual int FindModemKind(const std::string& name) = 0;
};

class RequestSeam;

class DemoArea {
  public:
    virtual ~DemoArea() = default;
    // The simulator's request seam when its settings could be read, else
    // null.
    virtual RequestSeam* StartDemo() = 0;
};

// The areas of one monitor, made for it when it is made.
class AreaSet {
  public:
    virtual ~AreaSet() = default;
    virtual void Attach(Monitor& m) = 0;
    virtual StationsArea& stations() = 0;
    virtual LauncherArea& launcher() = 0;
    virtual WindowsArea& windows() = 0;
    virtual ModemArea& modem() = 0;
    virtual DemoArea& demo() = 0;
    // The hidden main window, run modally: its loop is the program's. The
    // window's own quit code, 1 after a failed start, else 0.
    virtual int RunMainWindow(Monitor& m, win32::UINT instanceMessage) = 0;
};

}  // namespace monitor
