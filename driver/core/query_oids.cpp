// The core's general and 802.3 queries: its supported list, what it knows
// of the adapter, and the error and collision counts from the card's tallies.
#include <cstring>

#include "driver/core/core_globals.h"
#include "driver/core/information.h"
#include "driver/core/oid_lists.h"
#include "driver/core/ql_adapter.h"
#include "driver/cxf/cxf_lock.h"
#include "platform/kernel/ndis_oids.h"

using namespace kern;

namespace {

constexpr ULONG kMaximumFrameSize = 1500;
// The 1500 data bytes and the 14-byte Ethernet header, without the frame check sequence.
constexpr ULONG kMaximumTotalSize = 1514;
constexpr ULONG kMacOptions = NDIS_MAC_OPTION_COPY_LOOKAHEAD_DATA |
                              NDIS_MAC_OPTION_RECEIVE_SERIALIZED | NDIS_MAC_OPTION_NO_LOOPBACK;
// The major version is in the high word and the minor in the low one: 0x0007 and 0x0040 give 7 and
// 64.
constexpr ULONG kVendorDriverVersion = 0x00070040;  // 7.64
constexpr uint16_t kNdis51 = 0x0501;
constexpr uint16_t kNdis50 = 0x0500;
constexpr ULONG kMulticastListSize = 32;
constexpr uint16_t kPortTypeWithoutLink = 3;

NDIS_STATUS answerBytes(InfoBuffer& b, std::span<const uint8_t> bytes) {
    return b.answer(bytes);
}

// The ad-hoc and access-point roles always have a medium; so has port
// type 3, whose link the card does not report.
ULONG mediaConnectStatus(const QLAdapter& a) {
    if (a.kept.portType.value() == kPortTypeWithoutLink || a.params.apMode == 1 ||
        (a.params.rtm == 1 && a.kept.createIbss.value() == 1))
        return NdisMediaStateConnected;
    // For the remaining roles the last kept media state decides, and anything but a connect counts
    // as disconnected.
    return a.mediaState == NDIS_STATUS_MEDIA_CONNECT ? NdisMediaStateConnected
                                                     : NdisMediaStateDisconnected;
}

}  // namespace

// Returns a copy taken under the ring lock, so a caller can add up several tallies without holding
// the lock and without seeing half an update. Each call takes a new copy; sums should therefore
// use one result, as the error queries below do.
std::array<uint32_t, kIfbAdapterTallies> QLTallies(QLAdapter& a) {
    std::array<uint32_t, kIfbAdapterTallies> out{};
    // Without a control block the tallies read as zeros, so the statistics queries still succeed.
    if (!a.ifb) return out;
    RingGuard guard(a.ifb->ringLock);
    std::copy_n(a.ifb->f.tallies.begin(), out.size(), out.begin());
    return out;
}

// Answers the general and 802.3 OIDs from constants, the record's fields or a copy of the tallies.
// What is not listed goes on to QLQuery80211, so an OID added here hides a case of the same value
// there.
NDIS_STATUS QLQueryStandard(QLAdapter& a, NDIS_OID oid, InfoBuffer& b) {
    switch (oid) {
        case OID_GEN_SUPPORTED_LIST: {
            bytes::Builder list;
            // The list depends on the ndt parameter; an OID newly handled in the switch is not
            // announced to NDIS until the list behind this call has it too.
            for (NDIS_OID o : QLSupportedOids(a.params.ndt == 1)) list.u32(o);
            return b.answer(list);
        }
        case OID_GEN_HARDWARE_STATUS:
            // The card state goes out unchanged, so the numbers of the kCard constants are what
            // NDIS reads as the hardware status; renumbering them changes this answer.
            return b.answerU32(static_cast<ULONG>(a.cardState));
        case OID_GEN_MEDIA_SUPPORTED:
        case OID_GEN_MEDIA_IN_USE:
            return b.answerU32(NdisMedium802_3);
        case OID_GEN_MAXIMUM_FRAME_SIZE:
            return b.answerU32(kMaximumFrameSize);
        case OID_GEN_MAXIMUM_TOTAL_SIZE:
            return b.answerU32(kMaximumTotalSize);
        case OID_GEN_VENDOR_ID: {
            // The first three bytes of the permanent address are the IEEE vendor code; the fourth
            // byte is zero.
            const uint8_t id[4] = {a.permanentMac[0], a.permanentMac[1], a.permanentMac[2], 0};
            return answerBytes(b, id);
        }
        case OID_GEN_VENDOR_DESCRIPTION: {
            const auto* text = reinterpret_cast<const uint8_t*>(a.vendorDescription.data());
            // The search stops one byte short of the array's end, so that the closing zero counted
            // below still lies inside it. A text of 20 characters is answered as 21 bytes.
            const size_t chars =
                strnlen(a.vendorDescription.data(), a.vendorDescription.size() - 1);
            return answerBytes(b, std::span<const uint8_t>(text, chars + 1));
        }
        case OID_GEN_CURRENT_PACKET_FILTER:
            return b.answerU32(a.packetFilter);
        case OID_GEN_DRIVER_VERSION: {
            // The interface the driver is registered with: a 5.1 build that
            // had to register as 5.0 says so.
            bytes::Builder version;
            // Written as 16 bits, the size NDIS defines for this OID, with the major version in
            // the high byte; the other numeric answers here use 32 bits.
            version.u16(QLRegisteredNdis51 ? kNdis51 : kNdis50);
            return b.answer(version);
        }
        case OID_GEN_MAC_OPTIONS:
            return b.answerU32(kMacOptions);
        case OID_GEN_VENDOR_DRIVER_VERSION:
            return b.answerU32(kVendorDriverVersion);
        case OID_GEN_PHYSICAL_MEDIUM:
            return b.answerU32(NdisPhysicalMediumWirelessLan);
        case OID_GEN_MEDIA_CONNECT_STATUS:
            return b.answerU32(mediaConnectStatus(a));
        // NDIS defines this OID for setting only, so the query is refused here by name.
        case OID_GEN_PROTOCOL_OPTIONS:
            return NDIS_STATUS_NOT_SUPPORTED;
        case OID_GEN_XMIT_ERROR: {
            const auto t = QLTallies(a);
            // Three separate reasons for a lost frame are added in 32 bits, so the sum wraps as
            // the tallies themselves do.
            return b.answerU32(t[kTallyTxDiscardsWrongSa] + t[kTallyTxDiscards] +
                               t[kTallyTxRetryLimit]);
        }
        case OID_GEN_RCV_ERROR: {
            const auto t = QLTallies(a);
            return b.answerU32(t[kTallyRxDiscardsWepUndecryptable] + t[kTallyRxFcsErrors]);
        }
        case OID_GEN_RCV_NO_BUFFER:
            return b.answerU32(QLTallies(a)[kTallyRxDiscardsNoBuffer]);
        case OID_802_3_PERMANENT_ADDRESS:
            return answerBytes(b, a.permanentMac);
        case OID_802_3_CURRENT_ADDRESS:
            return answerBytes(b, a.currentMac);
        case OID_802_3_MAXIMUM_LIST_SIZE:
            return b.answerU32(kMulticastListSize);
        case OID_802_3_XMIT_ONE_COLLISION:
            return b.answerU32(QLTallies(a)[kTallyTxSingleRetry]);
        case OID_802_3_XMIT_MORE_COLLISIONS:
            return b.answerU32(QLTallies(a)[kTallyTxMultipleRetry]);
        case OID_802_3_XMIT_DEFERRED:
            return b.answerU32(QLTallies(a)[kTallyTxDeferred]);
        case OID_802_3_XMIT_MAX_COLLISIONS:
            return b.answerU32(QLTallies(a)[kTallyTxRetryLimit]);
        // Nothing is counted for these, and they are answered as zero rather than refused, so a
        // caller collecting statistics gets a value for each.
        case OID_802_3_RCV_ERROR_ALIGNMENT:
        case OID_802_3_RCV_OVERRUN:
        case OID_802_3_XMIT_UNDERRUN:
        case OID_802_3_XMIT_HEARTBEAT_FAILURE:
        case OID_802_3_XMIT_TIMES_CRS_LOST:
        case OID_802_3_XMIT_LATE_COLLISIONS:
            return b.answerU32(0);
        default:
            return QLQuery80211(a, oid, b);
    }
}
