// The program's table of the access points that scans report: 128 fixed
// slots, all of them always chained into one table order, a free slot
// having a zero address. The queue reader enters each scan result; the site
// monitor sorts, filters and shows it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "adapter/lib/scan_entry.h"
#include "monitor/scan_view.h"

namespace monitor {

class ScanTable {
  public:
    static constexpr int32_t kEntries = ScanView::kEntries;
    static constexpr int32_t kEnd = ScanView::kEnd;
    // An access point unheard for this many results in a row is dropped.
    static constexpr int32_t kMaxAge = 10;

    // The display name of a newly seen access point ("*" for a name it
    // reported itself, the default text when none is known).
    using NameSource = std::function<std::string(const Mac&)>;

    ScanTable() {
        InitScanTable();
        ClearFiltered();
    }
    void setNameSource(NameSource names) { names_ = std::move(names); }

    void RequestTableReset() { resetPending = true; }
    void InitScanTable();
    void FreeEntry(int32_t i);
    void BeginScanUpdate();
    void EnterScanResult(std::span<const uint8_t, kScanEntryBytes> r);
    void EndScanUpdate();
    void SortScanTable(int kind);
    int32_t FilterScanTable();
    // True when i named an entry and its network became the selected one.
    bool SelectNetworkOf(int32_t i);
    void SetSelectedNetwork(const std::string& name);
    std::string SelectedNetwork() const { return selectedNetwork_.data(); }
    void ClearFiltered();

    // One ScanResults record as the queue reader got it: its words, length
    // word first, and the data bytes the get returned. True when it emptied
    // the table first (the caller restarts its measuring time).
    bool OnScanResults(std::span<const uint16_t> record, size_t dataBytes);

    const ScanTableEntry& entry(int32_t i) const { return entries_[static_cast<size_t>(i)]; }
    int32_t scanHead() const { return head_; }
    // The used entries of the selected network in table order, -1 after them.
    const std::array<int32_t, kEntries + 1>& filteredEntries() const { return filtered_; }
    int32_t filteredCount() const { return filteredCount_; }

    bool resetPending = true;
    // Ticks of the site monitor until its next scan request.
    int32_t scanCountdown = 0;

  private:
    ScanTableEntry& at(int32_t i) { return entries_[static_cast<size_t>(i)]; }
    bool inOrder(const ScanTableEntry& a, const ScanTableEntry& b, int kind) const;
    void swapWithNext(int32_t a);

    std::array<ScanTableEntry, kEntries> entries_{};
    int32_t head_ = 0;
    std::array<char, 33> selectedNetwork_{};
    std::array<int32_t, kEntries + 1> filtered_{};
    int32_t filteredCount_ = 0;
    NameSource names_;
};

std::vector<NetworkGroup> CollectNetworks(const ScanTable& table);

}  // namespace monitor
