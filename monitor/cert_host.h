// What the certification test needs of the monitor beyond its texts and
// main window: the session's requests and the card state it checks.
#pragma once

#include "monitor/card_status.h"
#include "monitor/monitor_host.h"
#include "monitor/session_view.h"

namespace monitor {

class CertHost : public MonitorHost {
  public:
    virtual SessionView& session() = 0;
    virtual const CardStatus& card() const = 0;
};

}  // namespace monitor
