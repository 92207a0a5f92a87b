#include "adapter/lib/scan_entry.h"

#include "base/bytes.h"

ScanEntry readScanEntry(std::span<const uint8_t, kScanEntryBytes> bytes) {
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
