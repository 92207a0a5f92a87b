// What the monitor's core calls in the windows and engines built on it:
// the link-test stations and the access point's name, the applet launcher
// and its menus, the status and version windows, the gateway modem, the
// certification test and the demo simulator. Each call does nothing here
// until the part that answers it fills it in (derive and override).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "monitor/card_status.h"
#include "platform/ui/types.h"

namespace monitor {

class Monitor;

class LaterParts {
  public:
    virtual ~LaterParts() = default;

    // The monitor whose parts these are, once, when it is made.
    virtual void Attach(Monitor&) {}

    // Link-test stations and the access point's name.
    virtual void InitStations() {}
    virtual void ForgetAccessPointName() {}
    virtual void SetStationSlot0Address(const Mac&) {}
    virtual void ResetStationIndex() {}
    // Tick step 5: the name lookup at port status 4 or 5.
    virtual void ApNameLookupStep() {}
    // The tail of the start-up reset (lost-frame limit, query state, names).
    virtual void ResetMonitorStateTail() {}
    virtual void SaveNames() {}
    virtual void SaveCache() {}

    // The applet launcher, the tray menu's profile list and the XP parts.
    virtual void BuildProfileList(win32::HMENU) {}
    virtual void BuildShortcutNames() {}
    // The applet's result, 0, or 0x8000 when nothing could be delivered.
    virtual uint32_t SendAppletCommand(uint32_t) { return 0x8000; }
    virtual int GetAdapterCount() { return -1; }
    virtual void AfterProfileChange() {}
    virtual void SetRadio(bool) {}
    virtual int OpenWirelessProperties() { return 0; }
    virtual int ZeroConfigService(int) { return 0; }
    virtual int CreateStartupShortcut() { return 0; }
    // The status window (dialog 1016) and its refreshes.
    virtual void ShowStatusWindow() {}
    virtual bool StatusWindowOpen() { return false; }
    virtual int RefreshStatusText() { return 0; }
    virtual void RefreshMenus() {}
    virtual void DestroyStatusWindow() {}
    // The status window's tool sheets, each run modally.
    virtual void Cdiagsheet() {}
    virtual void Clinksheet() {}
    virtual void Cmonsheet() {}
    // What a profile change resets in the link test and the modem display.
    virtual void ResetLinkTest() {}
    virtual void ForgetModemState() {}
    // The version dialog (166).
    virtual void ShowVersionDialog() {}

    // The gateway modem.
    virtual int CreateModemControl() { return 1; }
    virtual void DestroyModemControl() {}
    virtual void UpdateModemState() {}
    virtual void ShowModemIcon() {}
    virtual void RequestStatus() {}
    virtual void RequestConnect() {}
    virtual void RequestDisconnect() {}
    // The certification test (dialog 1015), run modally.
    virtual void CCertDlg() {}

    // The demo simulator: 1 when its settings could be read.
    virtual int StartDemo() { return 0; }
    virtual uint32_t DemoConnect() { return 66; }
    virtual uint32_t DemoGetInfo(std::span<uint16_t>) { return 66; }
    virtual uint32_t DemoAction(uint16_t) { return 66; }
    virtual uint32_t DemoSendDiagMsg(std::span<const uint8_t>) { return 66; }

    // A ScanResults record of the message queue and the data bytes the get
    // returned of it.
    virtual void OnScanResults(std::span<const uint16_t>, size_t) {}
    // The gateway modem's side of the name lookup; without a modem object
    // nothing is searched for.
    virtual bool HasModem() { return false; }
    virtual void BeginNameSearch(const std::string&) {}
    virtual int IsNameFound(const std::string&) { return 0; }
    virtual int SearchStep(const std::string&, int) { return 0; }
    virtual int FindModemKind(const std::string&) { return 0; }
};

}  // namespace monitor
