// The stations' real link engine with its names table, for the tests of the
// areas that drive the engine through its interface.
#pragma once

#include "monitor/area_hosts.h"
#include "monitor/link_engine.h"
#include "monitor/stations/ap_name_table.h"
#include "monitor/stations/link_engine.h"
#include "monitor/stations/scan_table.h"

namespace monitor::testing {

class RealLinkEngine {
  public:
    explicit RealLinkEngine(Monitor& m)
        : host_(m), engine_(host_, names_, scans_, m.stations.accessPoint()) {}
    LinkEngine& engine() { return engine_; }

  private:
    MonitorStationsHost host_;
    CApNameTable names_;
    ScanTable scans_;
    LinkTest engine_;
};

}  // namespace monitor::testing
