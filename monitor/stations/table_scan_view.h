// The program's scan table as the site monitor sees it.
#pragma once

#include "monitor/scan_view.h"
#include "monitor/stations/scan_table.h"

namespace monitor {

// Holds no data of its own: each call goes straight to the ScanTable behind t_, so a change made
// through the view shows in the table at once, and the other way round. The table must outlive the
// view.
class TableScanView final : public ScanView {
  public:
    explicit TableScanView(ScanTable& table) : t_(table) {}

    // The reference points into the table, so a later scan or reset changes what the caller sees
    // through it.
    const ScanTableEntry& entry(int32_t i) const override { return t_.entry(i); }
    int32_t scanHead() const override { return t_.scanHead(); }
    const std::array<int32_t, kEntries + 1>& filteredEntries() const override {
        return t_.filteredEntries();
    }
    int32_t filteredCount() const override { return t_.filteredCount(); }
    std::vector<NetworkGroup> Networks() const override { return CollectNetworks(t_); }

    std::string SelectedNetwork() const override { return t_.SelectedNetwork(); }
    void SetSelectedNetwork(const std::string& name) override { t_.SetSelectedNetwork(name); }
    bool SelectNetworkOf(int32_t i) override { return t_.SelectNetworkOf(i); }

    void RequestTableReset() override { t_.RequestTableReset(); }
    void InitScanTable() override { t_.InitScanTable(); }
    void ClearFiltered() override { t_.ClearFiltered(); }
    void SortScanTable(int kind) override { t_.SortScanTable(kind); }
    int32_t FilterScanTable() override { return t_.FilterScanTable(); }

    // The table keeps the countdown as a public field; the pair of functions here lets users of
    // ScanView read and set it.
    int32_t scanCountdown() const override { return t_.scanCountdown; }
    void setScanCountdown(int32_t ticks) override { t_.scanCountdown = ticks; }

  private:
    ScanTable& t_;
};

}  // namespace monitor
