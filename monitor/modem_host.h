// What the gateway modem's area needs of the monitor beyond its texts and
// main window: its folder, and the warning that a modem not answering
// leaves.
#pragma once

#include <cstdint>
#include <string>

#include "monitor/monitor_host.h"

namespace monitor {

class ModemHost : public MonitorHost {
  public:
    virtual const std::string& programFolder() const = 0;
    // The card's monitor warning set and the access point's note given.
    virtual void Warn(uint16_t warning, const std::string& note) = 0;
};

}  // namespace monitor
