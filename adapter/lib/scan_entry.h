// One access point of a ScanResults record, 50 bytes: channel, noise and
// signal level (raw), BSSID, beacon interval, capability, SSID length and
// 32 bytes of SSID, its words little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr size_t kScanEntryBytes = 50;
inline constexpr size_t kScanSsidBytes = 32;

struct ScanEntry {
    uint16_t channel = 0;
    uint16_t noise = 0;
    uint16_t signal = 0;
    std::array<uint8_t, 6> bssid{};
    uint16_t beaconInterval = 0;
    uint16_t capability = 0;
    uint16_t ssidLength = 0;  // as it came from the air: may exceed the SSID bytes
    std::array<uint8_t, kScanSsidBytes> ssid{};
};

ScanEntry readScanEntry(std::span<const uint8_t, kScanEntryBytes> bytes);
