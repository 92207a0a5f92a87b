// What the tool sheets (card check, link test, site monitor) need of the
// monitor beyond what the certification test needs (texts, icons, main
// window, session, card state): the status poll their ticks run, the access
// point they show, the display thresholds they set, and the monitor's own
// identity and the modem's line for their reports and logs.
#pragma once

#include <cstdint>
#include <string>

#include "monitor/areas.h"
#include "monitor/card_status.h"
#include "monitor/cert_host.h"
#include "monitor/display_thresholds.h"

namespace monitor {

class ToolSheetHost : public CertHost {
  public:
    virtual uint32_t osType() const = 0;
    // One status poll inside an open session, and the configuration read
    // that some ticks add to it.
    virtual void PollCardStatus() = 0;
    virtual void ReadConfigSnapshot() = 0;
    virtual const AccessPointState& accessPoint() const = 0;
    // Whether the link test's partner changed since the last asking.
    virtual bool TakeStationChanged() = 0;
    virtual DisplayThresholds& display() = 0;
    virtual const IdentityRecord& ownIdentity() const = 0;
    virtual const std::string& modemStatusText() const = 0;
};

}  // namespace monitor
