// The windows and engines built on the monitor's core, as the core calls
// them: each hook goes to the object of its area.
#pragma once

#include <memory>

#include "monitor/ap_info_cache.h"
#include "monitor/ap_name_table.h"
#include "monitor/later_parts.h"
#include "monitor/link_test.h"

namespace monitor {

class MonitorParts : public LaterParts {
  public:
    MonitorParts();
    ~MonitorParts() override;
    void Attach(Monitor& m) override;

    void InitStations() override;
    void ForgetAccessPointName() override;
    void SetStationSlot0Address(const Mac& mac) override;
    void ResetStationIndex() override;
    void ApNameLookupStep() override;
    void ResetMonitorStateTail() override;
    void SaveNames() override;
    void SaveCache() override;

    Monitor* monitor() { return m_; }
    LinkTest& linkTest() { return *linkTest_; }
    CApNameTable& names() { return names_; }
    CApInfoCache& cache() { return cache_; }

  private:
    Monitor* m_ = nullptr;
    CApNameTable names_;
    CApInfoCache cache_;
    std::unique_ptr<LinkTest> linkTest_;
};

}  // namespace monitor
