// The upper edge's send path: each NDIS packet is copied once into a
// transport message, an Ethernet II frame turned into 802.3 with LLC/SNAP on
// the way; the frames in transit are counted, and NDIS waits while too many
// are.
#include <cstring>

#include "adapter/shared/record_types.h"
#include "base/bytes.h"
#include "driver/core/ql_adapter.h"
#include "driver/instance_table.h"
#include "driver/upper/frame_format.h"
#include "driver/upper/un_adapter.h"
#include "driver/upper/upper.h"
#include "driver/usb/message.h"
#include "driver/usb/transport.h"

using namespace kern;

namespace {

// Room asked of the transport beyond the frame: record head, zero word,
// the SNAP header and padding.
constexpr size_t kMessageOverhead = 28;
// Record head (length word, type word) and the zero word before the frame.
constexpr size_t kFrameRecordHead = 6;
// Beyond the limit frames take messages allocated for them, up to this many
// times the limit.
constexpr LONG kAllocatedSendFactor = 3;

enum class Copy { Done, Unmappable, Short };

// Walks a packet's buffer chain, copying out what it holds in order.
class PacketReader {
  public:
    explicit PacketReader(PNDIS_BUFFER first) : buffer_(first) {}

    Copy read(uint8_t* out, size_t n) {
        while (n > 0) {
            if (!buffer_) return Copy::Short;
            PVOID va = nullptr;
            UINT length = 0;
            NdisQueryBufferSafe(buffer_, &va, &length, NormalPagePriority);
            if (!va && length > 0) return Copy::Unmappable;
            const size_t take = std::min<size_t>(n, length - used_);
            if (take > 0) std::memcpy(out, static_cast<const uint8_t*>(va) + used_, take);
            out += take;
            n -= take;
            used_ += take;
            if (used_ == length) {
                NdisGetNextBuffer(buffer_, &buffer_);
                used_ = 0;
            }
        }
        return Copy::Done;
    }

  private:
    PNDIS_BUFFER buffer_;
    size_t used_ = 0;
};

// NDIS keeps its packet until told that sends may resume, which the
// timer does once fewer frames than the limit are in transit.
void resumeWhenBelowLimit(UNAdapter* a) {
    if (a->resourcesExhausted && a->pendingSends < a->pendingSendLimit) {
        InterlockedExchange(&a->resourcesExhausted, 0);
        InterlockedExchange(&a->resourcesAvailable, 1);
        UNRequestTimer(a);
    }
}

USBMessage* messageForFrame(UNAdapter* a, size_t size, bool* countRefused) {
    const LONG inTransit = a->pendingSends;
    *countRefused = false;
    if (inTransit < a->pendingSendLimit) return USBTakeMessage(a->usb, size);
    if (inTransit < kAllocatedSendFactor * a->pendingSendLimit)
        return USBAllocMessage(a->usb, size);
    *countRefused = true;
    return nullptr;
}

}  // namespace

NDIS_STATUS UNSend(NDIS_HANDLE context, PNDIS_PACKET packet, UINT) {
    const NDIS_STATUS status = UNSendFrame(static_cast<UNAdapter*>(context), packet);
    return status == NDIS_STATUS_PENDING ? NDIS_STATUS_SUCCESS : status;
}

NDIS_STATUS UNSendFrame(UNAdapter* a, PNDIS_PACKET packet) {
    if (!a || !a->usb || !a->nextDevice || !packet) return NDIS_STATUS_SUCCESS;
    const QLAdapter* core = InstanceUpperToCore(a);
    // A tool holding the adapter, or no core: the frame is dropped.
    if (!core || core->blocked) return NDIS_STATUS_SUCCESS;

    UINT buffers = 0, total = 0;
    PNDIS_BUFFER first = nullptr;
    NdisQueryPacket(packet, nullptr, &buffers, &first, &total);
    if (buffers == 0) return NDIS_STATUS_SUCCESS;
    if (total < kMinFrameBytes || total > kMaxFrameBytes) return NDIS_STATUS_FAILURE;

    bool countRefused = false;
    USBMessage* m = messageForFrame(a, total + kMessageOverhead, &countRefused);
    if (!m) {
        InterlockedExchange(&a->resourcesExhausted, 1);
        // Frames that left meanwhile may have looked before the mark was set.
        if (countRefused) resumeWhenBelowLimit(a);
        return NDIS_STATUS_RESOURCES;
    }
    InterlockedIncrement(&a->pendingSends);
    m->frame = 1;

    uint8_t* frame = m->payload() + kFrameRecordHead;
    PacketReader in(first);
    Copy copied = in.read(frame, kEthernetHeaderBytes);
    size_t frameBytes = total;
    uint8_t* rest = frame + kEthernetHeaderBytes;
    const uint16_t typeOrLength =
        copied == Copy::Done ? static_cast<uint16_t>(frame[12] << 8 | frame[13]) : 0;
    if (typeOrLength > kMax8023Length) {
        // Addresses stay; the length, the SNAP header and the EtherType follow.
        bytes::Writer w(std::span<uint8_t>(frame + 12, kEthernetHeaderBytes - 12 + kSnapBytes));
        w.u16be(static_cast<uint16_t>(total - kEthernetHeaderBytes + kSnapBytes));
        w.put(kLlcSnap);
        w.put(bridgeTunnelled(typeOrLength) ? kBridgeTunnelOui : kRfc1042Oui);
        w.u16be(typeOrLength);
        rest += kSnapBytes;
        frameBytes += kSnapBytes;
    }
    if (copied == Copy::Done) copied = in.read(rest, total - kEthernetHeaderBytes);
    if (copied != Copy::Done) {
        USBReleaseMessage(a->usb, m);
        return copied == Copy::Unmappable ? NDIS_STATUS_RESOURCES : NDIS_STATUS_FAILURE;
    }

    const size_t padded = frameBytes + (frameBytes & 1);
    if (frameBytes & 1) frame[frameBytes] = 0;
    bytes::Writer head(std::span<uint8_t>(m->payload(), kFrameRecordHead));
    head.u16(static_cast<uint16_t>(2 + padded / 2));
    head.u16(RID_FRAME_OUT);
    head.u16(0);
    m->payloadLength = static_cast<uint16_t>(kFrameRecordHead + padded);

    const FrameClass cls = frameClass(frame);
    const NTSTATUS queued = USBQueueMessage(a->usb, m, kMessageData);
    if (queued == STATUS_SUCCESS || queued == STATUS_PENDING) {
        a->statistics.sentBytes[cls] += frameBytes;
        ++a->statistics.sentFrames[cls];
        return NDIS_STATUS_SUCCESS;
    }
    if (queued == NDIS_STATUS_RESOURCES) {
        InterlockedExchange(&a->resourcesExhausted, 1);
        return NDIS_STATUS_RESOURCES;
    }
    // The transport has released the message: a closed or stopped device
    // takes frames and drops them.
    return NDIS_STATUS_SUCCESS;
}

void UNSendAccounting(UNAdapter* a, LONG count) {
    if (!a) return;
    if (count >= 0) {
        InterlockedExchange(&a->pendingSends, count);
    } else {
        // Never below 0.
        LONG now = a->pendingSends;
        for (;;) {
            const LONG next = now + count < 0 ? 0 : now + count;
            const LONG seen = InterlockedCompareExchange(&a->pendingSends, next, now);
            if (seen == now) break;
            now = seen;
        }
    }
    resumeWhenBelowLimit(a);
}

void UNResumeSends(UNAdapter* a) {
    if (a->resetInProgress) return;
    if (InterlockedExchange(&a->resourcesAvailable, 0)) {
        InterlockedExchange(&a->resourcesExhausted, 0);
        NdisMSendResourcesAvailable(a->miniportHandle);
    }
}
