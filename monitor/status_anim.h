// The status window's link picture: three icon controls (computer, waves,
// access point) stepped once per refresh.
#pragma once

#include "monitor/areas.h"
#include "monitor/monitor_host.h"
#include "platform/ui/types.h"

namespace monitor {

class CStatusAnim {
  public:
    void AttachIcons(win32::HWND dialog, int left, int middle, int right, int mode);
    // The switch that hides the access point is read from the host once.
    void Animate(const MonitorHost& host, const AccessPointState& accessPoint, int kind,
                 int qualityClass);
    int phase() const { return phase_; }
    // The icon ids last set, left to right.
    const unsigned* shown() const { return shown_; }

  private:
    win32::HWND controls_[3] = {};
    unsigned shown_[3] = {};
    int mode_ = 2;
    int phase_ = 0;
    bool started_ = false;
    bool hideAccessPoint_ = false;
};

}  // namespace monitor
