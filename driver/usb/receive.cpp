// The bulk-read path: reads kept posted, the header check and the retire
// signal, and the dispatch of received messages in arrival order.
#include "driver/usb/receive.h"

#include <array>

#include "adapter/shared/record_types.h"
#include "base/bytes.h"
#include "driver/usb/bus.h"
#include "driver/usb/request_state.h"
#include "driver/usb/spin_guard.h"
#include "driver/usb/transport.h"
#include "driver/usb/wire.h"

using namespace kern;

namespace {

constexpr size_t kTallyCount = 23;
// A frame record's data: the status word and the reception descriptor, the
// 802.3 header at 46, and at 44 the count of data bytes after that header.
constexpr size_t kFrameDataLengthAt = 44;
// The 14-byte header at 46 ends here.
constexpr size_t kFrameHeaderEnd = 60;

void countReadError(USBDevice* d) {
    // Takes readLock, which is not recursive, so it must not be called with that lock held.
    SpinGuard guard(d->readLock);
    ++d->readErrors;
}

// The record's data: the length - 1 words after the type word.
std::span<const uint8_t> recordData(const USBMessage* m) {
    // Length 5 gives 4 words, 8 bytes; lengths 0 and 1 give an empty span. The bounds rest on the
    // check in USBDispatchMessage, which comes before any use of this span.
    const size_t words = m->ltvLength > 1 ? m->ltvLength - 1u : 0u;
    return std::span<const uint8_t>(m->payload() + 4, 2 * words);
}

void queueRecord(USBDevice* d, const USBMessage* m) {
    if (m->ltvType == RID_TALLIES || m->ltvLength <= 1) return;
    USBUpper(d).queueRecord(m->ltvType, recordData(m));
}

// A frame from the adapter: an information frame goes to the ring, a frame
// marked bad is dropped, any other goes up when its data length fits.
bool dispatchFrame(USBDevice* d, USBMessage* m) {
    const std::span<const uint8_t> data = recordData(m);
    uint16_t status = 0;
    if (!bytes::load16(data, 0, status)) {
        countReadError(d);
        return false;
    }
    // Tested before the bad mark, so an information frame is queued even when its bit 0 is set.
    if ((status & 0xE000) == 0x6000) {
        USBUpper(d).queueRecord(RID_INFO_FRAME, data);
        return false;
    }
    if (status & 0x0001) return false;
    uint16_t dataLength = 0;
    // A frame with 100 data bytes needs 160 bytes of record data; one that claims more than
    // arrived is counted as a read error.
    if (!bytes::load16(data, kFrameDataLengthAt, dataLength) ||
        kFrameHeaderEnd + dataLength > data.size()) {
        countReadError(d);
        return false;
    }
    // The sense is turned round: a true from receiveFrame becomes false here, and
    // USBProcessReceived then releases the message.
    return !USBUpper(d).receiveFrame(m);
}

}  // namespace

NTSTATUS USBStartReads(USBDevice* d) {
    // Each turn puts at most one message on the reading list under readLock and submits it after
    // the lock is dropped. The loop ends when the limit is reached, no message can be had, or
    // reads are not allowed.
    while (true) {
        USBMessage* m = nullptr;
        {
            SpinGuard guard(d->readLock);
            const bool room = !d->retired && !d->bulkInResetPending &&
                              MessageListCount(&d->reading) < d->readLimit;
            if (room && (!USBIsOpen(d) || !USBIsRunning(d))) {
                InterlockedExchange(&d->reevaluate, 1);
            } else if (room) {
                // Size 0 fits whatever message heads the pool; the completion sets the real
                // payload length.
                m = USBTakeMessage(d, 0);
                // Memory from outside the pool is used only when no read is posted at all. A set
                // noAllocate skips one such attempt and is cleared by it.
                if (!m && MessageListCount(&d->reading) == 0) {
                    if (InterlockedExchange(&d->noAllocate, 0) == 0)
                        m = USBAllocMessage(d, kBulkReadSize);
                }
                if (m) MessageListPushTail(&d->reading, m);
            }
        }
        if (!m) break;
        USBSubmitBulkRead(d, m, USBReadComplete);
    }
    return STATUS_PENDING;
}

void USBReadComplete(USBDevice* d, USBMessage* m) {
    if (!MessageHas(m, kMsgFlushed)) MessageListRemove(&d->reading, m);
    // These two settle the end of the function: again asks for another read, kept means the
    // received list now owns the message and it must not be released here.
    bool again = false;
    bool kept = false;
    if (!NT_SUCCESS(m->status)) {
        countReadError(d);
        const bool errorClass = USBD_HALTED(m->usbStatus);
        // No new read is asked for here, since the halted pipe must be reset first;
        // bulkInResetDone restarts the reads.
        if (USBIsRunning(d) && errorClass && m->usbStatus != USBD_STATUS_DEV_NOT_RESPONDING) {
            if (InterlockedExchange(&d->bulkInResetPending, 1) == 0)
                USBSchedule(kWorkResetBulkIn, d);
            InterlockedIncrement(&d->consecutiveReadFailures);
        } else if (errorClass) {
            USBStopTransport(d);
        } else if (USBD_ERROR(m->usbStatus) && MessageHas(m, kMsgOutsidePool)) {
            InterlockedExchange(&d->noAllocate, 1);
            InterlockedIncrement(&d->consecutiveReadFailures);
        } else {
            InterlockedIncrement(&d->consecutiveReadFailures);
            again = true;
        }
    } else if (!USBIsRunning(d)) {
        // Nothing more is read on a stopped transport.
    } else if (m->transferred < kWireHeaderSize) {
        countReadError(d);
        again = true;
    } else {
        WireHeader h;
        const std::span<const uint8_t> bytes(m->wire,
                                             std::min<size_t>(m->transferred, kBulkReadSize));
        const WireCheck check = USBCheckHeader(bytes, &h);
        if (check != WireCheck::Good) {
            // Some headers are passed over without being Bad, and only Bad ones count as errors.
            // The transfer itself worked, so the run of failures ends either way.
            if (check == WireCheck::Bad) countReadError(d);
            InterlockedExchange(&d->consecutiveReadFailures, 0);
            again = true;
        } else {
            m->kind = h.kind;
            m->payloadLength = h.payloadLength;
            m->sequence = h.sequence;
            // Without power save the retire bit has no effect here: the message is queued like any
            // other, and USBProcessReceived masks the bit off.
            if ((h.kind & kMessageRetire) && d->powerSaveOn) {
                if (!d->retired) {
                    // After a restart has set this to 2, two retire signals pass without effect
                    // and the third retires the reads.
                    if (d->retireSkip > 0) {
                        InterlockedDecrement(&d->retireSkip);
                    } else {
                        InterlockedExchange(&d->retired, 1);
                        TraceText(&d->trace, "Bulk read retire");
                    }
                }
                USBSchedule(kWorkInterruptRead, d);
            } else {
                // An ordinary message shows that the bridge is delivering again, so the retired
                // state ends even without the interrupt pipe's signal.
                InterlockedExchange(&d->retired, 0);
                MessageListPushTail(&d->received, m);
                kept = true;
                again = true;
            }
            InterlockedExchange(&d->noGoodReadSinceReset, 0);
            InterlockedExchange(&d->consecutiveReadFailures, 0);
        }
    }
    // Released before the reads are scheduled below, so that a pool message is back in the pool
    // for the next read.
    if (!kept) USBReleaseMessage(d, m);
    if (MessageListCount(&d->received) > 0) USBSchedule(kWorkReceived, d);
    if (again) USBSchedule(kWorkStartReads, d);
}

void USBProcessReceived(USBDevice* d) {
    while (USBMessage* m = MessageListPopHead(&d->received)) {
        InterlockedExchange(&d->consecutiveReadFailures, 0);
        {
            SpinGuard guard(d->protocolLock);
            d->ticksWithoutAck = 0;
        }
        USBTraceMessage(d, kTraceReceived, m->wire, kWireHeaderSize + m->payloadLength);
        // Done for every kind, since messages that carry no record acknowledge too. It must come
        // before the release, which gives up the wire bytes.
        USBProcessAck(d, m->wire[3]);
        bool kept = false;
        // Kind 0x41 becomes 1 and is dispatched; other kinds have served their purpose with the
        // acknowledgement.
        if ((m->kind & ~kMessageRetire) == kMessageData) kept = USBDispatchMessage(d, m);
        if (!kept) USBReleaseMessage(d, m);
    }
}

bool USBDispatchMessage(USBDevice* d, USBMessage* m) {
    const std::span<const uint8_t> payload(m->payload(), m->payloadLength);
    uint16_t length = 0;
    if (!bytes::load16(payload, 0, length)) {
        countReadError(d);
        return false;
    }
    m->ltvLength = length;
    if (payload.size() < 4) {
        // Too short to hold a type, so only a length of 0 makes sense here.
        if (length != 0) {
            countReadError(d);
            return false;
        }
        // An empty answer without its type answers whatever is outstanding.
        m->ltvType = kNoType;
        return USBOfferAnswer(d, m, 0, false).kept;
    }
    uint16_t type = 0;
    bytes::load16(payload, 2, type);
    m->ltvType = type;
    // The record must lie within the bytes received.
    if (size_t(length) * 2 + 2 > payload.size()) {
        // The length counts the words after itself: length 5 needs 5 x 2 + 2 = 12 bytes, so a
        // payload of 11 ends here. The later reads of the record rely on this.
        countReadError(d);
        return false;
    }

    switch (type) {
        case RID_FRAME_IN:
            return dispatchFrame(d, m);
        case RID_BRIDGE_DIAGNOSTICS:
            return false;
        case RID_LINK_STATUS: {
            uint16_t value = 0;
            if (length >= 2 && bytes::load16(recordData(m), 0, value)) {
                // Kept until USBTakeLinkStatus swaps it for 0. The record then goes on to the
                // offer below, so it can also answer a request.
                InterlockedExchange(&d->linkStatus, value);
                USBUpper(d).setLinkStatus(value);
            }
            break;
        }
        case RID_TALLIES:
            // 23 counters of two words each and the type word make a length of 47. The test must
            // come before the offer, which may end the outstanding request.
            if (length >= 1 + 2 * kTallyCount && USBRequestOutstanding(d)) {
                std::array<uint32_t, kTallyCount> counters{};
                bytes::Reader r(recordData(m));
                for (uint32_t& c : counters) c = r.u32();
                USBUpper(d).addTallies(counters);
            }
            break;
        default:
            break;
    }
    const AnswerOffer offer = USBOfferAnswer(d, m, type, true);
    // A kept message may already be in the waiter's hands and released, so it must not be read
    // again. USBOfferAnswer never sets queue together with kept, which makes this read possible.
    if (offer.queue) queueRecord(d, m);
    return offer.kept;
}
