// The program's scan table as the site monitor reads and steers it: 128
// fixed slots chained into one table order, the selected network and its
// filtered entries. The stations area owns the table and fills it from the
// message queue.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "monitor/card_status.h"

namespace monitor {

struct ScanTableEntry {
    int32_t prev = 0;
    int32_t next = 0;
    uint16_t channel = 0, noise = 0, signal = 0;
    Mac bssid{};
    uint16_t beaconInterval = 0, capability = 0;
    std::array<char, 33> ssid{};
    uint16_t snr = 0;
    std::array<char, 36> apName{};
    int32_t seenCount = 0, age = 0, missedCount = 0;

    bool used() const { return bssid != Mac{}; }
};

// Capability bits of a scan result.
inline constexpr uint16_t kCapInfrastructure = 1, kCapPeerToPeer = 2;

// The networks of the table in storage order, each with its first entry,
// its access-point count and its channels (bit c for channel c).
struct NetworkGroup {
    int32_t first = -1;
    int count = 0;
    uint32_t channelMask = 0;
};

class ScanView {
  public:
    static constexpr int32_t kEntries = 128;
    static constexpr int32_t kEnd = kEntries;  // `next` of the last entry

    virtual ~ScanView() = default;

    virtual const ScanTableEntry& entry(int32_t i) const = 0;
    virtual int32_t scanHead() const = 0;
    // The used entries of the selected network in table order, -1 after them.
    virtual const std::array<int32_t, kEntries + 1>& filteredEntries() const = 0;
    virtual int32_t filteredCount() const = 0;
    virtual std::vector<NetworkGroup> Networks() const = 0;

    virtual std::string SelectedNetwork() const = 0;
    virtual void SetSelectedNetwork(const std::string& name) = 0;
    // True when i named an entry and its network became the selected one.
    virtual bool SelectNetworkOf(int32_t i) = 0;

    // The table is emptied when the next scan result arrives.
    virtual void RequestTableReset() = 0;
    virtual void InitScanTable() = 0;
    virtual void ClearFiltered() = 0;
    virtual void SortScanTable(int kind) = 0;
    virtual int32_t FilterScanTable() = 0;

    // Ticks of the site monitor until its next scan request; a scan result
    // that arrives sets it anew.
    virtual int32_t scanCountdown() const = 0;
    virtual void setScanCountdown(int32_t ticks) = 0;
};

}  // namespace monitor
