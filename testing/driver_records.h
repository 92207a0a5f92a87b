// Records as a driver answers them, built for the fakes' tests: a
// ScanResults entry from its fields, and a counted-string record's data.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "adapter/lib/scan_entry.h"

namespace fakes {

// An entry on a channel from an access point, its SSID the first 32 bytes
// of ssid under the length word ssidLength; its other fields 0.
ScanEntry scanEntryOf(uint16_t channel, const Bssid& bssid, std::string_view ssid,
                      uint16_t ssidLength);
// The entry's 50 bytes as a ScanResults record carries them, and the same
// as the 25 words of the record's data.
std::array<uint8_t, kScanEntryBytes> scanEntryBytes(const ScanEntry& e);
std::vector<uint16_t> scanEntryWords(const ScanEntry& e);

// A counted-string record's data: the count word, then the first 32 bytes
// of text in 16 words. Without a count, the text's own length.
std::vector<uint16_t> countedStringWords(std::string_view text, uint16_t count);
std::vector<uint16_t> countedStringWords(std::string_view text);

}  // namespace fakes
