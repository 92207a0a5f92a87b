// What the main window needs of the monitor beyond its texts, icons, menus
// and main window: the start switches, the program's folder, the
// product code in use, the session
// and the poll it runs every tick, the card state it shows, and the areas
// it drives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "monitor/areas.h"
#include "monitor/card_status.h"
#include "monitor/monitor_host.h"
#include "monitor/session_view.h"

namespace monitor {

class TrayHost : public MonitorHost {
  public:
    // The window that owns the monitor's messages and timer 1; null once it
    // has ended.
    virtual void SetMainWindow(win32::HWND window) = 0;
    virtual bool statusAtStart() const = 0;   // "/m"
    virtual bool editorThenQuit() const = 0;  // "/d"
    virtual const std::string& programFolder() const = 0;
    // The product code the session found the driver under, if any.
    virtual std::optional<std::string> productCodeInUse() const = 0;
    virtual uint32_t osType() const = 0;
    virtual CardStatus& card() = 0;
    virtual SessionView& session() = 0;
    // One status poll inside an open session.
    virtual void PollCardStatus() = 0;
    virtual StationsArea& stations() = 0;
    virtual LauncherArea& launcher() = 0;
    virtual WindowsArea& windows() = 0;
    virtual ModemArea& modem() = 0;
};

}  // namespace monitor
