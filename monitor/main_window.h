// The hidden main window as the areas see it: its ids, the menu commands
// of the tray and status menus, and what the areas call in it (the modem's
// icon and help). The tray area's CTrayDlg is this window.
#pragma once

#include <string>

#include "platform/ui/types.h"

namespace monitor {

class Monitor;

inline constexpr win32::WORD kTrayDialogId = 102;
inline constexpr win32::UINT_PTR kTimerId = 1;
inline constexpr win32::UINT kAdapterIconId = 1, kModemIconId = 2;
inline constexpr win32::UINT kAdapterIconMessage = 0x0465, kModemIconMessage = 0x0466;
inline constexpr win32::WPARAM kInstanceCommandWParam = 6484;
inline constexpr int kExclamationKind = 10;
inline constexpr size_t kTipChars = 63;

// Menu commands of menus 212 and 139.
namespace cmd {
inline constexpr win32::WORD Certification = 32775, Shortcut = 32776, ModemConnect = 32777,
                             ModemDisconnect = 32778, Quit = 32794, StatusWindow = 32797,
                             LinkTest = 32804, SiteMonitor = 32805, CardCheck = 32806,
                             CloseWindow = 32801, HelpStatus = 32807, VersionStatus = 32808,
                             HelpTray = 32814, VersionTray = 32815, RadioOnTray = 32816,
                             RadioOffTray = 32817, EditorTray = 32818, EditorStatus = 32819,
                             RadioOnStatus = 32820, RadioOffStatus = 32821, ZeroConfigOff = 32823,
                             ZeroConfigOn = 32824, FirstProfile = 32900, LastProfile = 32999;
}

// The position of the popup with that text in a menu, -1 when there is none.
int PopupPosition(win32::HMENU menu, const std::string& text);

class MainWindow {
  public:
    virtual ~MainWindow() = default;
    // The monitor's main window while it exists, else null.
    static MainWindow* of(const Monitor& m);

    // Whether this program controls the gateway modem.
    virtual bool ownModemControl() const = 0;
    virtual void SetModemIcon(int kind, const std::string& text) = 0;
    virtual void OpenHelp(const char* topicName, win32::UINT contextId) = 0;
};

}  // namespace monitor
