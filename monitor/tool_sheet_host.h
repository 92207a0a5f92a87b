// What the tool sheets (card check, link test, site monitor) need of the
// monitor beyond its texts, icons and main window: the session and the
// status poll their ticks run, the card state and the access point they
// show, the display thresholds they set, and the monitor's own identity and
// the modem's line for their reports and logs.
#pragma once

#include <cstdint>
#include <string>

#include "monitor/areas.h"
#include "monitor/card_status.h"
#include "monitor/display_thresholds.h"
#include "monitor/monitor_host.h"
#include "monitor/session_view.h"

namespace monitor {

class ToolSheetHost : public MonitorHost {
  public:
    virtual SessionView& session() = 0;
    virtual uint32_t osType() const = 0;
    // One status poll inside an open session, and the configuration read
    // that some ticks add to it.
    virtual void PollCardStatus() = 0;
    virtual void ReadConfigSnapshot() = 0;
    virtual const CardStatus& card() const = 0;
    virtual AccessPointState& accessPoint() = 0;
    virtual DisplayThresholds& display() = 0;
    virtual const IdentityRecord& ownIdentity() const = 0;
    virtual const std::string& modemStatusText() const = 0;
};

}  // namespace monitor
