// One access point of a ScanResults record, 50 bytes: channel, noise and
// signal level (raw), BSSID, beacon interval, capability, SSID length and
// 32 bytes of SSID, its words little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

inline constexpr size_t kScanEntryBytes = 50;
inline constexpr size_t kScanSsidBytes = 32;

using Bssid = std::array<uint8_t, 6>;

struct ScanEntry {
    uint16_t channel = 0;
    uint16_t noise = 0;
    uint16_t signal = 0;
    Bssid bssid{};
    uint16_t beaconInterval = 0;
    uint16_t capability = 0;
    uint16_t ssidLength = 0;  // as it came from the air: may exceed the SSID bytes
    std::array<uint8_t, kScanSsidBytes> ssid{};
};

ScanEntry readScanEntry(std::span<const uint8_t, kScanEntryBytes> bytes);

// The entries of a ScanResults record with this length word of which
// dataBytes bytes of data arrived: (length - 1) / 25, never more than the
// data hold, whatever the length word claims.
size_t scanEntryCount(uint16_t length, size_t dataBytes);

// The bytes of the SSID that count: the low byte of the length word, never
// past the 32 SSID bytes.
size_t scanSsidLength(const ScanEntry& e);
// The SSID as text: its counted bytes up to the first zero byte.
std::string scanSsid(const ScanEntry& e);
