// What the launcher area needs of the monitor beyond its texts, icons,
// menus and main window: the system and the product the session found, the
// applet versions the monitor accepts, the adapter it looks for, the "/d"
// switch, the card it reads and the warnings a profile makes stale, the
// session it hands over to the applet or sends the XP radio switch
// through, and the areas a profile change resets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "adapter/lib/adapter_locator.h"
#include "monitor/areas.h"
#include "monitor/card_status.h"
#include "monitor/monitor_host.h"
#include "monitor/session_view.h"

namespace monitor {

class LauncherHost : public MonitorHost {
  public:
    virtual const std::string& programFolder() const = 0;
    virtual uint32_t osType() const = 0;
    // The product code the session found the driver under, if any.
    virtual std::optional<std::string> productCodeInUse() const = 0;
    // The text id of that product's driver key, if the session has one.
    virtual std::optional<unsigned> driverKeyIdInUse() const = 0;
    virtual bool editorThenQuit() const = 0;  // "/d"
    // The applet versions the monitor works with.
    virtual const ActorRange& appletRange() const = 0;
    virtual DeviceIds deviceIds() const = 0;
    virtual const CardStatus& card() const = 0;
    // The card's monitor warnings that a new profile makes stale taken back.
    virtual void ClearWarnings(uint16_t bits) = 0;
    virtual SessionView& session() = 0;
    virtual StationsArea& stations() = 0;
    virtual ModemArea& modem() = 0;
};

}  // namespace monitor
