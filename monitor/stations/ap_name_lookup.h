// The main window's tick step that asks the current access point for its
// name: through the info cache's schedule, the link-test engine's frames
// and the queue reader's answer.
#pragma once

#include "monitor/stations/ap_info_cache.h"
#include "monitor/stations/link_engine.h"

namespace monitor {

void ApNameLookupStep(StationsHost& host, LinkTest& test, CApInfoCache& cache,
                      AccessPointState& ap);

}  // namespace monitor
