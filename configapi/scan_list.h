// The last scan's result list as the library keeps it, and one entry of it
// as a ScanResultBuffer.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "adapter/lib/scan_entry.h"

// The scan results record: (length - 1) / 25 entries of 50 bytes (ScanEntry).
inline constexpr size_t kMaxScanEntries = 32;
inline constexpr uint16_t kScanResultsLength = 1 + kMaxScanEntries * kScanEntryBytes / 2;  // 801

using MacAddress = std::array<uint8_t, 6>;

struct ScanList {
    // The number of entries the record reported, which may be more than the
    // list holds.
    uint16_t len = 0;
    uint16_t type = 0;
    std::array<uint8_t, kMaxScanEntries * kScanEntryBytes> entries{};

    // Entries 1 to this can be served.
    uint32_t served() const { return len < kMaxScanEntries ? len : kMaxScanEntries; }
};

// A scan results record (its words as they came back) into the list;
// returns the number of entries it reports.
uint16_t storeScanResults(ScanList& list, std::span<const uint16_t> record);

// Entry num (1 to list.served()) into the fields of a ScanResultBuffer, the
// name "u n k n o w n".
void scanEntryToBuffer(const ScanList& list, uint32_t num, std::span<uint8_t> buffer);
MacAddress scanEntryBssid(const ScanList& list, uint32_t num);
