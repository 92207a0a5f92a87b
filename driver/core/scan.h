// The scan the 802.11 requests start and the deferred work finishes: the
// scan area that the control layer fills with each ScanResults record
// (0xF101) the card sends, {length, type, entries of 25 words}.
#pragma once

#include <array>
#include <cstdint>

#include "driver/core/ql_adapter.h"

// Marks the scan area empty, sets scan pending and asks the card for a scan
// of every network (ScanSSID 0xFCB2 with an empty name, then the inquire).
void QLStartScan(QLAdapter& adapter);
// True once a ScanResults record has reached the area since it was marked.
bool QLScanResultsIn(QLAdapter& adapter);
// The area as it stands, copied under the control layer's ring lock.
std::array<uint16_t, kScanAreaWords> QLScanArea(QLAdapter& adapter);
