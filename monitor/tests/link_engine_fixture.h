// The stations' real link engine with its names table, for the tests of the
// areas that drive the engine through its interface.
#pragma once

#include "monitor/link_engine.h"
#include "monitor/stations/ap_name_table.h"
#include "monitor/stations/link_engine.h"

namespace monitor::testing {

class RealLinkEngine {
  public:
    explicit RealLinkEngine(Monitor& m) : engine_(m, names_) {}
    LinkEngine& engine() { return engine_; }

  private:
    CApNameTable names_;
    LinkTest engine_;
};

}  // namespace monitor::testing
