/*
 * Builds scan entries and counted strings in the layout a driver answers with, for tests to feed
 * to a fake. The length or count word is passed separately from the text, so a test can make the
 * two disagree.
 */
#include "testing/driver_records.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/words.h"

namespace fakes {

namespace {

constexpr size_t kCountedStringBytes = 32;

}  // namespace

ScanEntry scanEntryOf(uint16_t channel, const Bssid& bssid, std::string_view ssid,
                      uint16_t ssidLength) {
    ScanEntry e;
    e.channel = channel;
    e.bssid = bssid;
    e.ssidLength = ssidLength;
    // Text beyond the array is cut off, while ssidLength keeps the value given.
    std::copy_n(ssid.begin(), std::min(ssid.size(), e.ssid.size()), e.ssid.begin());
    return e;
}

std::array<uint8_t, kScanEntryBytes> scanEntryBytes(const ScanEntry& e) {
    std::array<uint8_t, kScanEntryBytes> out{};
    // The order of the writes is the record's layout: 18 bytes of fields, then the 32 of the SSID.
    bytes::Writer w(out);
    w.u16(e.channel);
    w.u16(e.noise);
    w.u16(e.signal);
    w.put(e.bssid);
    w.u16(e.beaconInterval);
    w.u16(e.capability);
    w.u16(e.ssidLength);
    w.put(e.ssid);
    return out;
}

std::vector<uint16_t> scanEntryWords(const ScanEntry& e) {
    return bytes::wordsOf(scanEntryBytes(e));
}

std::vector<uint16_t> countedStringWords(std::string_view text, uint16_t count) {
    // One count word and 16 text words, 17 in all whatever the text's length; the unused ones stay
    // 0.
    std::vector<uint16_t> words(1 + kCountedStringBytes / 2, 0);
    words[0] = count;
    bytes::packText(text.substr(0, kCountedStringBytes), std::span(words).subspan(1));
    return words;
}

std::vector<uint16_t> countedStringWords(std::string_view text) {
    return countedStringWords(text, static_cast<uint16_t>(text.size()));
}

}  // namespace fakes
