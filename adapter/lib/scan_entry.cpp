/*
 * Decodes one scan entry from its raw bytes and keeps the lengths that came with it within what is
 * really there.
 */
#include "adapter/lib/scan_entry.h"

#include <algorithm>

#include "base/bytes.h"

namespace {
constexpr size_t kWordsPerEntry = kScanEntryBytes / 2;
}

ScanEntry readScanEntry(std::span<const uint8_t, kScanEntryBytes> bytes) {
    // The reader moves on with each read, so these reads must keep the record's field order.
    bytes::Reader r(bytes);
    ScanEntry e;
    e.channel = r.u16();
    e.noise = r.u16();
    e.signal = r.u16();
    r.copy(e.bssid);
    e.beaconInterval = r.u16();
    e.capability = r.u16();
    e.ssidLength = r.u16();
    r.copy(e.ssid);
    return e;
}

size_t scanEntryCount(uint16_t length, size_t dataBytes) {
    // Without this, 0 - 1 would wrap and the data size alone would decide.
    if (length == 0) return 0;
    return std::min<size_t>((size_t{length} - 1) / kWordsPerEntry, dataBytes / kScanEntryBytes);
}

size_t scanSsidLength(const ScanEntry& e) {
    return std::min<size_t>(static_cast<uint8_t>(e.ssidLength), kScanSsidBytes);
}

std::string scanSsid(const ScanEntry& e) {
    const auto counted = e.ssid.begin() + static_cast<std::ptrdiff_t>(scanSsidLength(e));
    return std::string(e.ssid.begin(), std::find(e.ssid.begin(), counted, uint8_t{0}));
}
