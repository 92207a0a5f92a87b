// What the stations area needs of the monitor beyond its texts, icons,
// menus and main window: the program's folder its names are kept in, the
// card it reads and names the access point in, the session its frames and
// queue reads go through, the thresholds its replies are classed by, the
// modem's side of the name lookup, and the status window a looked-up name
// is shown in.
#pragma once

#include <string>

#include "monitor/areas.h"
#include "monitor/card_status.h"
#include "monitor/display_thresholds.h"
#include "monitor/monitor_host.h"
#include "monitor/session_view.h"

namespace monitor {

class StationsHost : public MonitorHost {
  public:
    virtual const std::string& programFolder() const = 0;
    virtual CardStatus& card() = 0;
    virtual SessionView& session() = 0;
    virtual DisplayThresholds& display() = 0;
    virtual ModemArea& modem() = 0;
    // The status window's text and menus shown anew, when it is open.
    virtual void RefreshStatusWindow() = 0;
};

}  // namespace monitor
