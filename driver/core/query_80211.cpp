// The core's 802.11 queries: the network the card is in, what it can do,
// the signal level, the keys' state, and the statistics from its tallies.
#include <algorithm>
#include <vector>

#include "adapter/shared/record_types.h"
#include "driver/core/bssid_hold.h"
#include "driver/core/information.h"
#include "driver/core/link_records.h"
#include "driver/core/ql_adapter.h"
#include "driver/cxf/cxf.h"
#include "platform/kernel/ndis_oids.h"

using namespace kern;

namespace {

constexpr ULONG kTxPowerLevel = 100;  // mW
// NDIS takes all ones to mean any antenna.
constexpr ULONG kAntennaAny = 0xFFFFFFFF;
constexpr ULONG kSsidBytes = sizeof(NDIS_802_11_SSID);
constexpr size_t kMaxSsidChars = 32;
constexpr ULONG kBssidBytes = 6;
constexpr ULONG kRatesBytes = 8;
constexpr ULONG kStatisticsBytes = sizeof(NDIS_802_11_STATISTICS);
constexpr ULONG kConfigurationBytes = sizeof(NDIS_802_11_CONFIGURATION);

bool connected(const QLAdapter& a) {
    return a.mediaState == NDIS_STATUS_MEDIA_CONNECT;
}

// Low half first, the little-endian layout of a 64-bit counter: 0x100000002 is written as 2, then
// 1.
void u64(bytes::Builder& b, uint64_t v) {
    b.u32(static_cast<uint32_t>(v));
    b.u32(static_cast<uint32_t>(v >> 32));
}

NDIS_STATUS queryBssid(QLAdapter& a, InfoBuffer& b) {
    // The size is checked before the state, so a caller probing for the length gets it even while
    // the card is not connected.
    if (b.length() < kBssidBytes) return b.needs(kBssidBytes);
    // While a tool holds the adapter there is no telling where the card is.
    if (a.blocked || !connected(a)) return NDIS_STATUS_ADAPTER_NOT_READY;
    // The hold lasts until the function returns and so covers the read of the card below.
    BssidHold hold(a);
    if (!hold.taken()) return NDIS_STATUS_RESOURCES;
    // When the card gives no address, the last known one is answered instead of an error.
    const std::array<uint8_t, 6> bssid = QLReadBssid(a).value_or(a.lastBssid);
    return b.answer(bssid);
}

// Builds the fixed NDIS structure, a 32-bit length and 32 name bytes. Without a connection the
// length is 0 and the name is all zeros, which is still a successful answer.
NDIS_STATUS querySsid(const QLAdapter& a, InfoBuffer& b) {
    if (b.length() < kSsidBytes) return b.needs(kSsidBytes);
    size_t chars = 0;
    bytes::Builder ssid;
    // The length word must cover at least the type and the character count before the count can be
    // read.
    if (connected(a) && a.currentSsid[0] >= 2) {
        // No more than the record the card answered holds.
        const size_t held = 2 * (std::min<size_t>(a.currentSsid[0], a.currentSsid.size() - 1) - 2);
        // The smallest of three limits wins. A record length of 4 covers the type, the count and
        // two words of name, so 2 * (4 - 2) = 4 characters are held, and a count of 6 is cut to 4.
        chars = std::min({size_t{a.currentSsid[2]}, held, kMaxSsidChars});
    }
    ssid.u32(static_cast<uint32_t>(chars));
    for (size_t i = 0; i < kMaxSsidChars; ++i)
        ssid.u8(i < chars ? static_cast<uint8_t>(a.currentSsid[3 + i / 2] >> (i % 2 ? 8 : 0)) : 0);
    const NDIS_STATUS status = b.answer(ssid);
    // The whole structure is written, but the size reported covers only the length field and the
    // characters in use: a four-character name reports 8 bytes. It follows the answer so that this
    // size is the one that stands.
    b.setDone(static_cast<ULONG>(chars + 4));
    return status;
}

NDIS_STATUS querySupportedRates(QLAdapter& a, InfoBuffer& b) {
    if (b.length() < kRatesBytes) return b.needs(kRatesBytes);
    if (a.blocked) return NDIS_STATUS_SUCCESS;
    // Five words: the first is skipped below and the other four carry the eight rate bytes.
    LTV rates{RID_SUPPORTED_DATA_RATES, std::vector<uint16_t>(5), true};
    if (CXFGetInfo(*a.ifb, rates) != CXF_SUCCESS || rates.words.empty()) return NDIS_STATUS_FAILURE;
    bytes::Builder out;
    // A shorter reply from the card is padded with zeros, so the caller gets eight bytes either
    // way.
    for (size_t i = 1; i <= kRatesBytes / 2; ++i)
        out.u16(i < rates.words.size() ? rates.words[i] : 0);
    return b.answer(out);
}

NDIS_STATUS queryStatistics(QLAdapter& a, InfoBuffer& b) {
    if (b.length() < kStatisticsBytes) return b.needs(kStatisticsBytes);
    // One copy serves the whole answer, so its counters belong to the same moment.
    const auto t = QLTallies(a);
    bytes::Builder s;
    s.u32(kStatisticsBytes);
    // Padding after the 32-bit length, which puts the 64-bit counters on an 8-byte boundary.
    s.zeros(4);
    u64(s, t[kTallyTxFrames]);
    u64(s, t[kTallyTxMulticastFrames]);
    // Widened before the addition, so that two large 32-bit tallies carry into the upper half
    // instead of wrapping.
    u64(s, uint64_t{t[kTallyTxDiscards]} + t[kTallyTxRetryLimit]);
    u64(s, t[kTallyTxSingleRetry]);
    u64(s, t[kTallyTxMultipleRetry]);
    s.zeros(4 * 8);  // RTS success and failure, ACK failures, duplicates: not counted
    u64(s, t[kTallyRxFrames]);
    u64(s, t[kTallyRxMulticastFrames]);
    u64(s, t[kTallyRxFcsErrors]);
    return b.answer(s);
}

// Only the length field carries a value; the rest of the structure is answered as zeros.
NDIS_STATUS queryConfiguration(InfoBuffer& b) {
    bytes::Builder c;
    c.u32(kConfigurationBytes);
    c.zeros(kConfigurationBytes - 4);
    return b.answer(c);
}

// Any kept value other than 1 or 2, zero included, reads as constant awake mode.
ULONG powerMode(uint16_t kept) {
    switch (kept) {
        case 1:
            return Ndis802_11PowerModeFast_PSP;
        case 2:
            return Ndis802_11PowerModeMAX_PSP;
        default:
            return Ndis802_11PowerModeCAM;
    }
}

ULONG wepStatus(const QLAdapter& a) {
    // A missing key outranks the encryption flag: encryption switched on without a transmit key
    // still reports the key as absent.
    if (a.transmitKeyIndex == kNoTransmitKey) return Ndis802_11WEPKeyAbsent;
    return a.encryptionEnabled ? Ndis802_11WEPEnabled : Ndis802_11WEPDisabled;
}

}  // namespace

// Last in the chain of queries: QLQueryStandard passes on each OID it does not know, so the
// default below is the final refusal.
NDIS_STATUS QLQuery80211(QLAdapter& a, NDIS_OID oid, InfoBuffer& b) {
    switch (oid) {
        case OID_802_11_BSSID:
            return queryBssid(a, b);
        case OID_802_11_SSID:
            return querySsid(a, b);
        case OID_802_11_NETWORK_TYPES_SUPPORTED: {
            bytes::Builder types;
            // The NDIS list form: the number of entries, then the entries, here a single one.
            types.u32(1);
            types.u32(Ndis802_11DS);
            return b.answer(types);
        }
        case OID_802_11_NETWORK_TYPE_IN_USE:
            return b.answerU32(Ndis802_11DS);
        case OID_802_11_TX_POWER_LEVEL:
            return b.answerU32(kTxPowerLevel);
        case OID_802_11_RSSI: {
            // The kept level now; the deferred work reads a fresh one.
            const NDIS_STATUS status = b.answerU32(static_cast<uint32_t>(a.keptRssi));
            // Asked for only after a successful answer, so a call with too small a buffer does not
            // cause a read of the card.
            if (status == NDIS_STATUS_SUCCESS) InterlockedExchange(&a.pendingRssi, 1);
            return status;
        }
        case OID_802_11_INFRASTRUCTURE_MODE:
            // Answers the configured role from the kept record, not the state of the link.
            return b.answerU32(a.kept.createIbss.value() == 1 ? Ndis802_11IBSS
                                                              : Ndis802_11Infrastructure);
        case OID_802_11_RTS_THRESHOLD:
            return b.answerU32(a.kept.rtsThreshold.value());
        case OID_802_11_NUMBER_OF_ANTENNAS:
            return b.answerU32(1);
        case OID_802_11_RX_ANTENNA_SELECTED:
        case OID_802_11_TX_ANTENNA_SELECTED:
            return b.answerU32(kAntennaAny);
        case OID_802_11_SUPPORTED_RATES:
            return querySupportedRates(a, b);
        case OID_802_11_CONFIGURATION:
            return queryConfiguration(b);
        case OID_802_11_STATISTICS:
            return queryStatistics(a, b);
        case OID_802_11_POWER_MODE:
            return b.answerU32(powerMode(a.kept.powerManagement.value()));
        case OID_802_11_BSSID_LIST:
            return QLQueryBssidList(a, b);
        case OID_802_11_AUTHENTICATION_MODE:
            // Only the kept value 2 means shared key; any other value is reported as open.
            return b.answerU32(a.kept.authentication.value() == 2 ? Ndis802_11AuthModeShared
                                                                  : Ndis802_11AuthModeOpen);
        case OID_802_11_WEP_STATUS:
            return b.answerU32(wepStatus(a));
        default:
            return NDIS_STATUS_NOT_SUPPORTED;
    }
}
