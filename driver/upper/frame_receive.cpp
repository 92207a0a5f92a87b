// The upper edge's receive path: frames the transport delivers are checked
// against their record, filtered by destination and queued; the deferred
// timer indicates them from the message itself, SNAP-encapsulated frames
// turned back into Ethernet II, and TransferData copies from the frame it
// is indicating, never beyond it.
#include <cstring>
#include <optional>

#include "adapter/shared/record_types.h"
#include "base/bytes.h"
#include "driver/core/ql_adapter.h"
#include "driver/instance_table.h"
#include "driver/upper/frame_format.h"
#include "driver/upper/un_adapter.h"
#include "driver/upper/upper.h"
#include "driver/usb/message.h"
#include "platform/kernel/ndis_oids.h"

using namespace kern;

namespace {

// A frame record as the message holds it, its lengths checked against the
// record and the record against the bytes received.
struct FrameRecord {
    uint16_t status = 0;
    uint8_t* frame = nullptr;   // the 802.3 header, then the data
    UINT dataBytes = 0;         // after the header, as the adapter counted them
    UINT recordFrameBytes = 0;  // header and data as the record's length has them
};

std::optional<FrameRecord> readFrameRecord(USBMessage* m) {
    const std::span<uint8_t> payload(m->payload(), m->payloadLength);
    uint16_t length = 0, type = 0;
    if (!bytes::load16(payload, 0, length) || !bytes::load16(payload, 2, type) ||
        type != RID_FRAME_IN)
        return std::nullopt;
    if (length < 1 || 2 + 2 * size_t{length} > payload.size()) return std::nullopt;
    const std::span<uint8_t> data = payload.subspan(4, 2 * (size_t{length} - 1));
    if (data.size() < kRxFrameAt + kEthernetHeaderBytes) return std::nullopt;
    FrameRecord r;
    uint16_t dataBytes = 0;
    bytes::load16(data, kRxStatusAt, r.status);
    bytes::load16(data, kRxDataLengthAt, dataBytes);
    r.recordFrameBytes = static_cast<UINT>(data.size() - kRxFrameAt);
    if (dataBytes > r.recordFrameBytes - kEthernetHeaderBytes) return std::nullopt;
    r.dataBytes = dataBytes;
    r.frame = data.data() + kRxFrameAt;
    return r;
}

bool accepted(const QLAdapter& core, const uint8_t* destination) {
    const ULONG filter = core.packetFilter;
    if (filter & NDIS_PACKET_TYPE_PROMISCUOUS) return true;
    switch (frameClass(destination)) {
        case kDirected:
            return (filter & NDIS_PACKET_TYPE_DIRECTED) &&
                   std::memcmp(destination, core.currentMac.data(), 6) == 0;
        case kBroadcast:
            return (filter & NDIS_PACKET_TYPE_BROADCAST) != 0;
        default:
            // The card applies the multicast list itself.
            return (filter & (NDIS_PACKET_TYPE_MULTICAST | NDIS_PACKET_TYPE_ALL_MULTICAST)) != 0;
    }
}

// Indicates one frame from its message; false when there was none to show.
bool indicate(UNAdapter* a, USBMessage* m) {
    const std::optional<FrameRecord> r = readFrameRecord(m);
    if (!r) return false;
    uint8_t* header = r->frame;
    UINT dataBytes = r->dataBytes;
    const uint16_t encapsulation = r->status >> kRxEncapsulationShift;
    if (dataBytes >= kSnapBytes) {
        const uint16_t etherType = static_cast<uint16_t>(header[20] << 8 | header[21]);
        if ((encapsulation == kRxRfc1042 && !bridgeTunnelled(etherType)) ||
            encapsulation == kRxBridgeTunnel) {
            // The addresses move up to the EtherType: an Ethernet II header.
            std::memmove(header + kSnapBytes, header, 12);
            header += kSnapBytes;
            dataBytes -= kSnapBytes;
        }
    }
    uint8_t* lookahead = header + kEthernetHeaderBytes;
    a->indicatedHeader = header;
    a->indicatedData = lookahead;
    a->indicatedBytes = dataBytes;
    NdisMEthIndicateReceive(a->miniportHandle, header, header, kEthernetHeaderBytes, lookahead,
                            dataBytes, dataBytes);
    a->indicatedHeader = nullptr;
    a->indicatedData = nullptr;
    a->indicatedBytes = 0;
    return true;
}

}  // namespace

bool UNReceiveFrame(UNAdapter* a, USBMessage* m) {
    if (!a || !m || !a->initialized) return true;
    const QLAdapter* core = InstanceUpperToCore(a);
    if (!core) return true;
    const std::optional<FrameRecord> r = readFrameRecord(m);
    if (!r || !accepted(*core, r->frame)) return true;
    const FrameClass cls = frameClass(r->frame);
    a->statistics.receivedBytes[cls] += r->recordFrameBytes;
    ++a->statistics.receivedFrames[cls];
    m->upperOwned = 1;
    MessageListPushTail(&a->received, m);
    UNRequestTimer(a);
    return false;
}

void UNIndicateReceived(UNAdapter* a) {
    bool any = false;
    while (USBMessage* m = MessageListPopHead(&a->received)) {
        // During a reset frames are dropped, not shown.
        if (!a->resetInProgress && indicate(a, m)) any = true;
        m->upperOwned = 0;
        USBReleaseMessage(a->usb, m);
    }
    if (any) NdisMEthIndicateReceiveComplete(a->miniportHandle);
}

void UNReturnReceived(UNAdapter* a) {
    while (USBMessage* m = MessageListPopHead(&a->received)) {
        m->upperOwned = 0;
        USBReleaseMessage(a->usb, m);
    }
}

NDIS_STATUS UNTransferData(PNDIS_PACKET packet, UINT* bytesTransferred, NDIS_HANDLE context,
                           NDIS_HANDLE receiveContext, UINT byteOffset, UINT bytesToTransfer) {
    UINT copied = 0;
    if (bytesTransferred) *bytesTransferred = 0;
    if (bytesToTransfer == 0) return NDIS_STATUS_SUCCESS;
    const auto* a = static_cast<const UNAdapter*>(context);
    // Only the frame being indicated, and only within its data.
    if (!a || !packet || !receiveContext || receiveContext != a->indicatedHeader)
        return NDIS_STATUS_FAILURE;
    if (byteOffset > a->indicatedBytes || bytesToTransfer > a->indicatedBytes - byteOffset)
        return NDIS_STATUS_FAILURE;
    const uint8_t* from = a->indicatedData + byteOffset;
    NDIS_STATUS status = NDIS_STATUS_RESOURCES;  // unless the chain takes it all
    for (PNDIS_BUFFER b = packet->Head; b; NdisGetNextBuffer(b, &b)) {
        PVOID va = nullptr;
        UINT length = 0;
        NdisQueryBufferSafe(b, &va, &length, NormalPagePriority);
        if (!va && length > 0) break;
        const UINT n = std::min(length, bytesToTransfer - copied);
        if (n > 0) std::memcpy(va, from + copied, n);
        copied += n;
        if (copied == bytesToTransfer) {
            status = NDIS_STATUS_SUCCESS;
            break;
        }
    }
    if (bytesTransferred) *bytesTransferred = copied;
    return status;
}
