/*
 * Settles the information requests that need no wait, before the caller falls back to a work item.
 * A query is tried against the adapter's frame and byte counters, then against fixed values, and
 * then against a list of OIDs that the core can answer directly. A set is passed to the core,
 * accepted, refused or deferred according to its OID and, for two of them, its contents. An empty
 * optional tells the caller to defer, while a status inside the optional is the final answer,
 * failures included.
 */
#include "driver/upper/un_oids.h"

#include <algorithm>
#include <array>

#include "driver/core/core.h"
#include "driver/core/info_buffer.h"
#include "driver/core/ql_adapter.h"
#include "driver/driver_globals.h"
#include "driver/instance_table.h"
#include "driver/upper/un_adapter.h"
#include "platform/kernel/ndis_oids.h"

using namespace kern;

namespace {

// One whole Ethernet frame without its checksum: 14 bytes of header and 1500 of payload.
constexpr ULONG kLookahead = 1514;
constexpr ULONG kLinkSpeed = 110000;  // 11 Mbit/s in 100 bit/s, whatever rate the card uses
constexpr ULONG kBufferSpace = 1600;
// Room for 69 OIDs of 4 bytes each, 276 bytes in all. supportedList offers the core exactly this
// much, so a core list that grows past 69 entries needs a larger figure here.
constexpr ULONG kCoreListRoom = 4 * 69;

// Appended to the core's list.
constexpr std::array<NDIS_OID, 15> kUpperOids = {
    0x00020201, 0x00020202, 0x00020203, 0x00020204, 0x00020205, 0x00020206, 0x00020207, 0x00020208,
    0x00020209, 0x0002020A, 0x0002020B, 0x0002020C, 0x0002020D, 0x0002020E, 0x01010105,
};

// Queries the core answers from its state without waiting.
constexpr std::array<NDIS_OID, 28> kCoreAtOnce = {
    OID_GEN_HARDWARE_STATUS,
    OID_GEN_MEDIA_SUPPORTED,
    OID_GEN_MEDIA_IN_USE,
    OID_GEN_MAXIMUM_FRAME_SIZE,
    OID_GEN_VENDOR_ID,
    OID_GEN_VENDOR_DESCRIPTION,
    OID_GEN_CURRENT_PACKET_FILTER,
    OID_GEN_DRIVER_VERSION,
    OID_GEN_MAXIMUM_TOTAL_SIZE,
    OID_GEN_MAC_OPTIONS,
    OID_GEN_VENDOR_DRIVER_VERSION,
    OID_GEN_PHYSICAL_MEDIUM,
    OID_GEN_XMIT_ERROR,
    OID_GEN_RCV_ERROR,
    OID_GEN_RCV_NO_BUFFER,
    OID_802_3_PERMANENT_ADDRESS,
    OID_802_3_CURRENT_ADDRESS,
    OID_802_3_MAXIMUM_LIST_SIZE,
    OID_802_3_RCV_ERROR_ALIGNMENT,
    OID_802_3_XMIT_ONE_COLLISION,
    OID_802_3_XMIT_MORE_COLLISIONS,
    OID_802_3_XMIT_DEFERRED,
    OID_802_3_XMIT_MAX_COLLISIONS,
    OID_802_3_RCV_OVERRUN,
    OID_802_3_XMIT_UNDERRUN,
    OID_802_3_XMIT_HEARTBEAT_FAILURE,
    OID_802_3_XMIT_TIMES_CRS_LOST,
    OID_802_3_XMIT_LATE_COLLISIONS,
};

template <size_t N>
bool listed(const std::array<NDIS_OID, N>& list, NDIS_OID oid) {
    return std::find(list.begin(), list.end(), oid) != list.end();
}

// Adds the directed, multicast and broadcast counts. The three terms are written out, so a change
// to kFrameClasses needs a change here as well.
uint64_t sum(const uint64_t (&byClass)[kFrameClasses]) {
    return byClass[0] + byClass[1] + byClass[2];
}

struct Counter {
    uint64_t value;
    bool frames;  // frame counts may be answered in 4 bytes
};

// Maps an OID to its counter. An empty result means that the OID is no counter, and UNQueryAtOnce
// goes on to its other sources.
std::optional<Counter> counter(const UNAdapter& a, NDIS_OID oid) {
    const UnStatistics& s = a.statistics;
    switch (oid) {
        case OID_GEN_XMIT_OK:
            return Counter{sum(s.sentFrames), true};
        case OID_GEN_RCV_OK:
            return Counter{sum(s.receivedFrames), true};
        case OID_GEN_DIRECTED_BYTES_XMIT:
            return Counter{s.sentBytes[kDirected], false};
        case OID_GEN_DIRECTED_FRAMES_XMIT:
            return Counter{s.sentFrames[kDirected], true};
        case OID_GEN_MULTICAST_BYTES_XMIT:
            return Counter{s.sentBytes[kMulticast], false};
        case OID_GEN_MULTICAST_FRAMES_XMIT:
            return Counter{s.sentFrames[kMulticast], true};
        case OID_GEN_BROADCAST_BYTES_XMIT:
            return Counter{s.sentBytes[kBroadcast], false};
        case OID_GEN_BROADCAST_FRAMES_XMIT:
            return Counter{s.sentFrames[kBroadcast], true};
        case OID_GEN_DIRECTED_BYTES_RCV:
            return Counter{s.receivedBytes[kDirected], false};
        case OID_GEN_DIRECTED_FRAMES_RCV:
            return Counter{s.receivedFrames[kDirected], true};
        case OID_GEN_MULTICAST_BYTES_RCV:
            return Counter{s.receivedBytes[kMulticast], false};
        case OID_GEN_MULTICAST_FRAMES_RCV:
            return Counter{s.receivedFrames[kMulticast], true};
        case OID_GEN_BROADCAST_BYTES_RCV:
            return Counter{s.receivedBytes[kBroadcast], false};
        case OID_GEN_BROADCAST_FRAMES_RCV:
            return Counter{s.receivedFrames[kBroadcast], true};
        case OID_GEN_RCV_CRC_ERROR:
            return Counter{s.receiveCrcErrors, true};
        // A momentary count, not a running total. It is marked as a frame count so that it too may
        // be answered in 4 bytes.
        case OID_GEN_TRANSMIT_QUEUE_LENGTH:
            return Counter{static_cast<uint64_t>(a.pendingSends), true};
        default:
            return std::nullopt;
    }
}

// Frame counts in 4 bytes where the protocol above expects no more: always
// under NDIS 5.0, under 5.1 when it offers fewer than 8 bytes.
NDIS_STATUS answerCounter(InfoBuffer& b, Counter c) {
    // Under 5.1 a buffer of 4 to 7 bytes gets the 4-byte form and one of 8 or more gets all 8.
    // Below 4 bytes neither form fits and the value stays 8 bytes wide. Byte counts are 8 bytes
    // wide under either version.
    const bool narrow =
        c.frames && (RegisteredNdisVersion < kNdisVersion51 || (b.length() >= 4 && b.length() < 8));
    bytes::Builder value;
    // The low half goes first, so a narrow answer is the count modulo 2^32: 0x100000005 is
    // answered as 5, and the wide form adds a second word of 1.
    value.u32(static_cast<uint32_t>(c.value));
    if (!narrow) value.u32(static_cast<uint32_t>(c.value >> 32));
    return b.answer(value, NDIS_STATUS_BUFFER_TOO_SHORT);
}

// Collects the core's list in a local buffer and appends the upper edge's own OIDs, so that the
// caller's buffer is measured once against the joined list and not against the core's part alone.
NDIS_STATUS supportedList(UNAdapter* a, InfoBuffer& b) {
    std::array<uint8_t, kCoreListRoom> core{};
    ULONG written = 0, needed = 0;
    const NDIS_STATUS s = QLQueryInformation(InstanceUpperToCore(a), OID_GEN_SUPPORTED_LIST,
                                             core.data(), kCoreListRoom, &written, &needed);
    if (s != NDIS_STATUS_SUCCESS) return s;
    bytes::Builder list;
    // Only the bytes that the core reported as written are taken; the zeros behind them would
    // otherwise be listed as OIDs.
    list.put(std::span<const uint8_t>(core).first(written));
    for (NDIS_OID oid : kUpperOids) list.u32(oid);
    return b.answer(list);
}

// Tells whether a packet filter set would flip the promiscuous bit. With no core, no buffer or a
// length other than 4 it returns false, so UNSetAtOnce passes such a set straight to the core,
// whose status then stands.
bool promiscuousChanges(const QLAdapter* core, PVOID buffer, ULONG length) {
    uint32_t filter = 0;
    if (!core || !buffer || length != 4 ||
        !bytes::load32(std::span<const uint8_t>(static_cast<const uint8_t*>(buffer), length), 0,
                       filter))
        return false;
    // The exclusive-or leaves the bits that differ. With a current filter of 0x0B, a new one of
    // 0x2B differs in 0x20, the promiscuous bit, and gives true; 0x09 differs only in 0x02 and
    // gives false.
    return ((filter ^ core->packetFilter) & NDIS_PACKET_TYPE_PROMISCUOUS) != 0;
}

}  // namespace

std::optional<NDIS_STATUS> UNQueryAtOnce(UNAdapter* a, NDIS_OID oid, PVOID buffer, ULONG length,
                                         ULONG* bytesWritten, ULONG* bytesNeeded) {
    // A failure, not an empty optional: without an adapter there is nothing to defer to.
    if (!a) return NDIS_STATUS_FAILURE;
    InfoBuffer b(buffer, length, bytesWritten, bytesNeeded);
    if (const std::optional<Counter> c = counter(*a, oid)) return answerCounter(b, *c);
    switch (oid) {
        case OID_GEN_SUPPORTED_LIST:
            return supportedList(a, b);
        case OID_GEN_MAXIMUM_LOOKAHEAD:
        case OID_GEN_CURRENT_LOOKAHEAD:
            return b.answerU32(kLookahead, NDIS_STATUS_BUFFER_TOO_SHORT);
        case OID_GEN_LINK_SPEED:
            return b.answerU32(kLinkSpeed, NDIS_STATUS_BUFFER_TOO_SHORT);
        // Space and block size share one figure, so each direction is reported as having room for
        // a single block.
        case OID_GEN_TRANSMIT_BUFFER_SPACE:
        case OID_GEN_RECEIVE_BUFFER_SPACE:
        case OID_GEN_TRANSMIT_BLOCK_SIZE:
        case OID_GEN_RECEIVE_BLOCK_SIZE:
            return b.answerU32(kBufferSpace, NDIS_STATUS_BUFFER_TOO_SHORT);
        // One packet per call, which matches UNSend, a handler that takes a single packet.
        case OID_GEN_MAXIMUM_SEND_PACKETS:
            return b.answerU32(1, NDIS_STATUS_BUFFER_TOO_SHORT);
        case OID_802_3_MAC_OPTIONS:
            return b.answerU32(0, NDIS_STATUS_BUFFER_TOO_SHORT);
        case OID_PNP_CAPABILITIES:
        case OID_PNP_QUERY_POWER:
            // The adapter takes no part in power management.
            return NDIS_STATUS_NOT_SUPPORTED;
        default:
            break;
    }
    // Whatever is neither handled above nor on this list is deferred, unknown OIDs included, so an
    // OID belongs on the list only if the core can answer it without waiting.
    if (!listed(kCoreAtOnce, oid)) return std::nullopt;
    // The caller's own buffer and count pointers go to the core, which fills them in directly; b
    // takes no part in this answer.
    return QLQueryInformation(InstanceUpperToCore(a), oid, buffer, length, bytesWritten,
                              bytesNeeded);
}

// Settles a set at once or returns an empty optional to defer it. OIDs without a case of their own
// are deferred, so a new one reaches the core through the work item by default.
std::optional<NDIS_STATUS> UNSetAtOnce(UNAdapter* a, NDIS_OID oid, PVOID buffer, ULONG length,
                                       ULONG* bytesRead, ULONG* bytesNeeded) {
    if (!a) return NDIS_STATUS_FAILURE;
    switch (oid) {
        case OID_GEN_CURRENT_PACKET_FILTER:
            // A change of the promiscuous bit is told to the card. At this
            // level its put would be lost while another request is
            // outstanding; such a set waits for the work item, where the put
            // waits its turn.
            if (promiscuousChanges(InstanceUpperToCore(a), buffer, length)) return std::nullopt;
            return QLSetInformation(InstanceUpperToCore(a), oid, buffer, length, bytesRead,
                                    bytesNeeded);
        case OID_GEN_CURRENT_LOOKAHEAD:
            // Every frame is indicated whole: there is nothing to set.
            if (bytesRead) *bytesRead = 4;
            // Neither the buffer nor its length is looked at: any lookahead value is accepted and
            // has no effect.
            if (bytesNeeded) *bytesNeeded = 4;
            return NDIS_STATUS_SUCCESS;
        case OID_802_3_MULTICAST_LIST:
            // Addresses are 6 bytes each. A length of 12 is two addresses and is deferred, 13 is
            // refused here, and 0, an empty list, is deferred like any other whole number of
            // addresses.
            if (length % 6 == 0) return std::nullopt;
            return NDIS_STATUS_INVALID_DATA;
        case OID_PNP_SET_POWER:
            return NDIS_STATUS_NOT_SUPPORTED;
        default:
            return std::nullopt;
    }
}
