// What the status window needs of the monitor beyond its texts, icons,
// menus and main window: what it shows of the card, the link test and the
// access point, the modem's line, XP's wireless service, and the tool
// sheets its menu opens.
#pragma once

#include <cstdint>
#include <string>

#include "monitor/areas.h"
#include "monitor/card_status.h"
#include "monitor/monitor_host.h"

namespace monitor {

class StatusHost : public MonitorHost {
  public:
    virtual uint32_t osType() const = 0;
    virtual const CardStatus& card() const = 0;
    virtual const AccessPointState& accessPoint() const = 0;
    virtual bool linkTestAllowed() const = 0;
    virtual bool siteMonitorAllowed() const = 0;
    virtual const std::string& modemStatusText() const = 0;
    // XP's wireless service as the launcher queries it: 4 while it runs.
    virtual int ZeroConfigQuery() = 0;
    virtual void OpenCardCheck() = 0;
    virtual void OpenLinkSheet() = 0;
    virtual void OpenSiteMonitor() = 0;
};

}  // namespace monitor
