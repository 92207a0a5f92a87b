// What the version window needs of the monitor beyond its texts, icons and
// main window: the card's identities, the monitor's own, and a fresh read
// of the USB board's range.
#pragma once

#include "monitor/card_status.h"
#include "monitor/monitor_host.h"

namespace monitor {

class VersionHost : public MonitorHost {
  public:
    virtual CardStatus& card() = 0;
    virtual const IdentityRecord& ownIdentity() const = 0;
    // The board's supplier range asked of the adapter again; a failed get
    // leaves the stored one.
    virtual void ReadBoardRange() = 0;
};

}  // namespace monitor
