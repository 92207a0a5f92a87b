/*
 * Keeps the last scan record as packed bytes and decodes single entries from it on demand.
 * storeScanResults replaces the whole list; scanEntryBssid and scanEntryToBuffer then read an
 * entry through entryOf. None of them checks the entry number, so callers must first hold it to 1
 * to served().
 */
#include "configapi/scan_list.h"

#include <algorithm>
#include <cstring>

#include "base/bytes.h"
#include "configapi/link_quality.h"
#include "configapi/typed_buffers.h"

namespace {

constexpr char kUnknownName[] = "u n k n o w n";

ScanEntry entryOf(const ScanList& list, uint32_t num) {
    // Entries count from 1, so entry 3 starts at byte 100.
    return readScanEntry(std::span<const uint8_t>(list.entries)
                             .subspan((num - 1) * kScanEntryBytes)
                             .first<kScanEntryBytes>());
}

}  // namespace

uint16_t storeScanResults(ScanList& list, std::span<const uint16_t> record) {
    list.entries.fill(0);
    if (record.size() < 2) return list.len = 0;
    // In 16-bit arithmetic, as the count has always been made.
    const auto twice = static_cast<uint16_t>(2u * record[0] - 2u);
    // A length of 801 means 1600 bytes, or 32 entries; a length of 52 means 102 bytes, or 2
    // entries with the odd 2 bytes not counted.
    list.len = static_cast<uint16_t>(twice / kScanEntryBytes);
    list.type = record[1];
    bytes::Writer w(list.entries);
    for (size_t i = 2; i < record.size() && w.remaining() >= 2; ++i) w.u16(record[i]);
    return list.len;
}

MacAddress scanEntryBssid(const ScanList& list, uint32_t num) {
    return entryOf(list, num).bssid;
}

void scanEntryToBuffer(const ScanList& list, uint32_t num, std::span<uint8_t> buffer) {
    const ScanEntry e = entryOf(list, num);
    bytes::Writer w(buffer);
    w.seek(offsetof(ScanResultBuffer, Channel));
    w.u32(e.channel);
    w.u32(static_cast<uint32_t>(LevelToDbm(e.noise)));
    w.u32(static_cast<uint32_t>(LevelToDbm(e.signal)));
    w.u32(e.noise);
    w.u32(e.signal);
    w.put(e.bssid);
    // Placed by its offset, as the 6-byte address before it does not end on a 4-byte boundary.
    w.seek(offsetof(ScanResultBuffer, BeaconInterval));
    w.u32(e.beaconInterval);
    w.u32(e.capability);
    // The SSID's length comes from the air: no more than its field holds.
    std::array<uint8_t, sizeof(ScanResultBuffer::SSID)> ssid{};
    std::copy_n(e.ssid.begin(), std::min<size_t>(e.ssidLength, kScanSsidBytes), ssid.begin());
    w.put(ssid);
    std::array<uint8_t, sizeof(ScanResultBuffer::Name)> name{};
    // The size includes the closing zero; the rest of the field stays zero.
    std::memcpy(name.data(), kUnknownName, sizeof kUnknownName);
    w.put(name);
}
