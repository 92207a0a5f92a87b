// The networks of the last scan as NDIS_802_11_BSSID_LIST: one
// NDIS_WLAN_BSSID for each 25-word entry of the ScanResults record in the
// scan area (channel, noise, signal, BSSID, beacon interval, capability,
// SSID length, 32 bytes of SSID).
#include <algorithm>

#include "driver/core/information.h"
#include "driver/core/ql_adapter.h"
#include "driver/core/scan.h"
#include "driver/core/signal_level.h"
#include "platform/kernel/ndis_oids.h"

using namespace kern;

namespace {

constexpr size_t kEntryWords = 25;
constexpr size_t kMaxEntries = 32;
constexpr size_t kFirstEntry = 2;  // after the record's length and type words
constexpr ULONG kEntryBytes = sizeof(NDIS_WLAN_BSSID);
constexpr size_t kMaxSsidChars = 32;
constexpr uint16_t kCapabilityEss = 0x0001;
constexpr uint16_t kCapabilityIbss = 0x0002;
constexpr uint16_t kCapabilityPrivacy = 0x0010;
constexpr uint8_t kRates[8] = {0x82, 0x84, 0x8B, 0x96, 0, 0, 0, 0};

static_assert(kFirstEntry + kMaxEntries * kEntryWords <= kScanAreaWords);

// Channels above 14 count as 14.
ULONG dsFrequencyKhz(uint16_t channel) {
    if (channel == 0) return 0;
    if (channel >= 14) return 2484000;
    return 2407000 + 5000u * channel;
}

ULONG infrastructureMode(uint16_t capability) {
    if (capability & kCapabilityEss) return Ndis802_11Infrastructure;
    if (capability & kCapabilityIbss) return Ndis802_11IBSS;
    return Ndis802_11AutoUnknown;
}

void appendEntry(bytes::Builder& out, std::span<const uint16_t> e) {
    const uint16_t channel = e[0], signal = e[2], beacon = e[6], capability = e[7];
    const size_t ssidChars = std::min<size_t>(e[8], kMaxSsidChars);
    out.u32(kEntryBytes);
    for (size_t i = 0; i < 3; ++i) out.u16(e[3 + i]);
    out.zeros(2);
    out.u32(static_cast<uint32_t>(ssidChars));
    for (size_t i = 0; i < kMaxSsidChars; ++i)
        out.u8(i < ssidChars ? static_cast<uint8_t>(e[9 + i / 2] >> (i % 2 ? 8 : 0)) : 0);
    out.u32(capability & kCapabilityPrivacy ? 1 : 0);
    out.u32(static_cast<uint32_t>(rssiFromSignal(signal)));
    out.u32(Ndis802_11DS);
    out.u32(sizeof(NDIS_802_11_CONFIGURATION));
    out.u32(beacon);
    out.u32(0);  // ATIM window
    out.u32(dsFrequencyKhz(channel));
    out.zeros(sizeof(NDIS_802_11_CONFIGURATION_FH));
    out.u32(infrastructureMode(capability));
    out.put(kRates);
}

}  // namespace

NDIS_STATUS QLQueryBssidList(QLAdapter& a, InfoBuffer& b) {
    const auto area = QLScanArea(a);
    // Only whole entries that reached the area: for a sound record the same
    // as its length word divided by 25.
    const size_t n = std::min<size_t>(area[0] > 0 ? (area[0] - 1u) / kEntryWords : 0, kMaxEntries);
    const auto needed = static_cast<ULONG>(NDIS_802_11_BSSID_LIST_HEAD + kEntryBytes * n);
    if (b.length() < needed) return b.needs(needed);
    bytes::Builder list;
    list.u32(static_cast<uint32_t>(n));
    for (size_t i = 0; i < n; ++i)
        appendEntry(list, std::span<const uint16_t>(area).subspan(kFirstEntry + i * kEntryWords,
                                                                  kEntryWords));
    InterlockedExchange(&a.scanPending, 0);
    return b.answer(list);
}
