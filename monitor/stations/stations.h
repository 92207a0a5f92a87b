// The stations area as the core sees it: the link-test engine with its
// stations, the access points' names and their cache, and the program's
// scan table that the message queue fills.
#pragma once

#include <memory>

#include "monitor/areas.h"
#include "monitor/stations/ap_info_cache.h"
#include "monitor/stations/ap_name_table.h"
#include "monitor/stations/link_engine.h"
#include "monitor/stations/scan_table.h"
#include "monitor/stations/table_scan_view.h"
#include "monitor/stations_host.h"

namespace monitor {

class Stations final : public StationsArea {
  public:
    explicit Stations(std::unique_ptr<StationsHost> host);

    AccessPointState& accessPoint() override { return accessPoint_; }
    void InitStations() override;
    void ForgetAccessPointName() override;
    void ResetLinkTest() override;
    void SetStationSlot0Address(const Mac& mac) override;
    void ResetStationIndex() override;
    void ApNameLookupStep() override;
    void ResetMonitorStateTail() override;
    void SaveNames() override;
    void SaveCache() override;

    LinkTest& linkTest() { return linkTest_; }
    CApNameTable& names() { return names_; }
    CApInfoCache& cache() { return cache_; }
    ScanTable& scanTable() { return scanTable_; }
    ScanView& scanView() { return scanView_; }

  private:
    std::unique_ptr<StationsHost> host_;
    AccessPointState accessPoint_;
    CApNameTable names_;
    CApInfoCache cache_;
    ScanTable scanTable_;
    LinkTest linkTest_{*host_, names_, scanTable_, accessPoint_};
    TableScanView scanView_{scanTable_};
};

}  // namespace monitor
