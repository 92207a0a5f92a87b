// The send side of the transport: queueing, the send pump, the write
// completion, acknowledgements, restarts and the protocol reset.
#include "driver/usb/transport.h"

#include "adapter/shared/record_types.h"
#include "base/bytes.h"
#include "driver/usb/bus.h"
#include "driver/usb/request_state.h"
#include "driver/usb/spin_guard.h"
#include "driver/usb/wire.h"

using namespace kern;

namespace {

constexpr uint16_t kMaskedTypes[] = {RID_DEFAULT_KEYS, RID_KEY_TEXT};  // key records: traced masked
// The payload opens with two 16-bit words, the second being the record type, so the data starts
// four bytes past the header.
constexpr size_t kLtvDataOffset = kWireHeaderSize + 4;

// Numbers run 1 to 127 and wrap to 1, so 127 and 0 both advance to 1. Number 0 is used only for
// the first reliable message after a reset.
uint8_t advance(uint8_t number) {
    const uint8_t next = static_cast<uint8_t>((number + 1) & 0x7F);
    return next == 0 ? 1 : next;
}

// Moves every message of one list to the tail of another.
void moveAll(MessageList* from, MessageList* to) {
    while (USBMessage* m = MessageListPopHead(from)) MessageListPushTail(to, m);
}

// Collects messages while the caller holds the protocol lock; the caller releases the batch once
// the lock is dropped.
void releaseLater(MessageList* from, ReleaseBatch* to) {
    while (USBMessage* m = MessageListPopHead(from)) to->add(m);
}

// True when the peer's acknowledgement a, with our next number n, covers s.
bool acknowledged(uint8_t a, uint8_t n, uint8_t s) {
    // The acknowledgement names the first number still wanted, not the last one received. With a =
    // 5 and n = 9, 4 and 120 are covered but 5 to 8 are not. After a wrap, a = 125 and n = 3 cover
    // 4 to 124 and leave 125 to 127, 1 and 2 waiting.
    if (a == 0 || a == n) return true;
    if (n > a) return s > n || s < a;
    return n < s && s < a;
}

// Called under the protocol lock after the message has left the writing list. Reliable messages
// are kept because a restart may have to send them again; the others are finished once written.
void disposeAsSent(USBDevice* d, USBMessage* m, ReleaseBatch* toRelease) {
    if (m->kind == kMessageReliable) {
        MessageListPushTail(&d->awaitingAck, m);
    } else if (m->kind == kMessageData) {
        MessageListPushTail(&d->completed, m);
        USBSchedule(kWorkCompleted, d);
    } else {
        toRelease->add(m);
    }
}

}  // namespace

void USBTraceMessage(USBDevice* d, uint8_t kind, const uint8_t* wire, size_t length) {
    if (!TraceSwitchOn()) return;
    size_t maskFrom = SIZE_MAX;
    uint16_t type = 0;
    // A message too short to hold a type word, such as a header-only one, leaves maskFrom at
    // SIZE_MAX, so no byte is masked.
    if (bytes::load16(std::span<const uint8_t>(wire, length), kWireHeaderSize + 2, type))
        for (uint16_t t : kMaskedTypes)
            if (type == t) maskFrom = kLtvDataOffset;
    TraceWrite(&d->trace, kind, wire, length, maskFrom);
}

// A payload of 54 gives 64 and is written as 65 bytes; 53 gives 63 and stays. The sum is 32-bit,
// so a payload near 65535 cannot wrap.
uint32_t USBWrittenLength(uint16_t payloadLength) {
    const uint32_t n = uint32_t(payloadLength) + kWireHeaderSize;
    return n % 64 == 0 ? n + 1 : n;
}

// Writes that a reset moved to flushedWrites are not counted.
LONG USBHeldMessages(const USBDevice* d) {
    return MessageListCount(&d->sendQueue) + MessageListCount(&d->writing) +
           MessageListCount(&d->awaitingAck) + MessageListCount(&d->completed);
}

void USBReleaseAll(USBDevice* d, MessageList* list) {
    while (USBMessage* m = MessageListPopHead(list)) USBReleaseMessage(d, m);
}

// Takes ownership on every path: once queued, the send pump may finish with the message at any
// moment, so the caller must not touch it after the call.
NTSTATUS USBQueueMessage(USBDevice* d, USBMessage* m, uint8_t kind) {
    // The header-only message goes to the head of the queue, so it leaves before the message being
    // queued here.
    if (d->restartDue) USBQueueHeaderMessage(d);
    m->device = d;
    m->kind = kind;
    if (!USBIsOpen(d)) {
        InterlockedExchange(&d->reevaluate, 1);
        USBReleaseMessage(d, m);
        return STATUS_CONNECTION_DISCONNECTED;
    }
    if (!USBIsRunning(d)) {
        USBReleaseMessage(d, m);
        return STATUS_DEVICE_NOT_CONNECTED;
    }
    if (m->payloadLength == 0) {
        USBReleaseMessage(d, m);
        return STATUS_SUCCESS;
    }
    if (m->payloadLength > m->capacity) {
        USBReleaseMessage(d, m);
        return STATUS_INVALID_PARAMETER;
    }
    MessageListPushTail(&d->sendQueue, m);
    USBSchedule(kWorkSend, d);
    return STATUS_PENDING;
}

void USBQueueHeaderMessage(USBDevice* d) {
    USBMessage* m = USBTakeMessage(d, 0);
    if (!m) m = USBAllocMessage(d, 0);
    // With no message to be had, restartDue stays as it was, so a later USBQueueMessage tries
    // again.
    if (!m) return;
    m->device = d;
    m->kind = kMessageHeaderOnly;
    m->payloadLength = 0;
    if (USBIsOpen(d) && USBIsRunning(d)) {
        MessageListPushHead(&d->sendQueue, m);
        USBSchedule(kWorkSend, d);
    } else {
        USBReleaseMessage(d, m);
    }
}

// Makes no open or running check; USBSendQueue moves the message to the completed list if the
// device is down. The sequence number is also assigned there, not at queueing.
void USBQueueReliable(USBDevice* d, USBMessage* m) {
    m->device = d;
    m->kind = kMessageReliable;
    MessageListPushTail(&d->sendQueue, m);
    USBSchedule(kWorkSend, d);
}

void USBSendQueue(USBDevice* d) {
    USBReleaseAll(d, &d->completed);
    while (true) {
        USBMessage* m = nullptr;
        uint32_t length = 0;
        uint32_t timeoutMs = 0;
        {
            // The number, header and list changes belong to one locked step. The submit comes
            // after the scope because USBWriteComplete takes the same non-recursive lock and would
            // deadlock if the write completed at once.
            SpinGuard guard(d->protocolLock);
            if (MessageListCount(&d->writing) >= d->writeLimit || d->deferredRestart ||
                d->bulkOutResetPending)
                break;
            m = MessageListPopHead(&d->sendQueue);
            if (!m) break;
            // With 50 messages unacknowledged, frames wait; record requests
            // and keep-alives still go.
            if (MessageListCount(&d->writing) + MessageListCount(&d->awaitingAck) >=
                    kUnacknowledgedLimit &&
                m->kind != kMessageReliable && m->kind != kMessageHeaderOnly) {
                MessageListPushHead(&d->sendQueue, m);
                break;
            }
            MessageSetFlags(m, kMsgWriting);
            // On a closed or stopped device the whole queue is drained to completed, and the next
            // pass finds it empty and leaves the loop.
            if (!USBIsOpen(d) || !USBIsRunning(d)) {
                MessageListPushTail(&d->completed, m);
                moveAll(&d->sendQueue, &d->completed);
                USBSchedule(kWorkCompleted, d);
                continue;
            }
            const uint8_t number = d->nextSequence;
            USBBuildHeader(std::span<uint8_t>(m->wire, kWireHeaderSize + m->capacity), number,
                           m->kind, m->payloadLength);
            // Only reliable messages use up a number; the others carry the current nextSequence
            // without advancing it. During a restart, restartEnd marks the last number to resend;
            // otherwise it follows the last number sent.
            if (m->kind == kMessageReliable) {
                if (d->restartInProgress) {
                    if (number == d->restartEnd) d->restartInProgress = false;
                } else {
                    d->restartEnd = number;
                }
                m->sequence = number;
                d->nextSequence = advance(number);
                USBNoteRequestWritten(d, m);
            }
            length = USBWrittenLength(m->payloadLength);
            if (length > kWireHeaderSize + m->payloadLength) m->wire[length - 1] = 0;
            // The message must be on the writing list before the submit, since the completion
            // removes it from there.
            MessageListPushTail(&d->writing, m);
            // Any written message settles restartDue, not just a header-only one.
            InterlockedExchange(&d->restartDue, 0);
            // The count includes this write: the second in flight gets 500 + 2000 = 2500 ms, or
            // 1500 ms until a good read follows a reset.
            timeoutMs = uint32_t(MessageListCount(&d->writing)) * 250 +
                        (d->noGoodReadSinceReset ? 1000 : 2000);
        }
        USBTraceMessage(d, kTraceSent, m->wire, length);
        USBSubmitBulkWrite(d, m, length, timeoutMs, USBWriteComplete);
    }
}

void USBWriteComplete(USBDevice* d, USBMessage* m) {
    ReleaseBatch toRelease;
    bool stop = false;
    {
        SpinGuard guard(d->protocolLock);
        const bool flushed = MessageHas(m, kMsgFlushed);
        if (flushed)
            MessageListRemove(&d->flushedWrites, m);
        else
            MessageListRemove(&d->writing, m);
        MessageClearFlags(m, kMsgWriting | kMsgFlushed);
        // A reset has already given up this write, so its status does not touch the failure
        // counters.
        if (flushed) {
            MessageListPushTail(&d->completed, m);
            USBSchedule(kWorkCompleted, d);
        } else if (m->status == STATUS_IO_TIMEOUT) {
            ++d->consecutiveWriteFailures;
            ++d->writeErrors;
            // One time-out may be the bridge being slow; two in a row reset.
            if (d->consecutiveWriteFailures % 2 == 1) {
                disposeAsSent(d, m, &toRelease);
            } else {
                // The message has already left the writing list, so the reset below would not pick
                // it up.
                MessageListPushTail(&d->completed, m);
                USBSchedule(kWorkCompleted, d);
                USBResetProtocolLocked(d, &toRelease);
            }
        } else if (!NT_SUCCESS(m->status)) {
            const bool notResponding = m->usbStatus == USBD_STATUS_DEV_NOT_RESPONDING;
            // Failures other than a time-out or an unresponsive device break the run of
            // consecutive failures.
            d->consecutiveWriteFailures = notResponding ? d->consecutiveWriteFailures + 1 : 0;
            ++d->writeErrors;
            if (notResponding) {
                stop = true;
            } else if (USBIsRunning(d) && m->status != STATUS_CANCELLED &&
                       USBD_HALTED(m->usbStatus) &&
                       InterlockedExchange(&d->bulkOutResetPending, 1) == 0) {
                USBSchedule(kWorkResetBulkOut, d);
            }
            // A failed reliable write still waits for its acknowledgement, so a restart can send
            // it again.
            disposeAsSent(d, m, &toRelease);
        } else {
            d->consecutiveWriteFailures = 0;
            disposeAsSent(d, m, &toRelease);
        }
        // A restart searches only awaitingAck, so it waits until the last write has been moved
        // there.
        if (d->deferredRestart && MessageListCount(&d->writing) == 0) {
            USBRestart(d, d->deferredNumber);
            TraceText(&d->trace, "Performed deferred restart");
        }
    }
    if (stop) USBStopTransport(d);
    toRelease.releaseAll();
    USBSchedule(kWorkSend, d);
}

void USBProcessAck(USBDevice* d, uint8_t ack) {
    bool released = false;
    {
        SpinGuard guard(d->protocolLock);
        const uint8_t a = ack & kAckMask;
        const uint8_t n = d->nextSequence & 0x7F;
        // Any acknowledgement counts as a sign of life, even one that releases nothing.
        d->ticksWithoutAck = 0;
        // The list is in sending order, so the first message not covered ends the search and goes
        // back to the head.
        while (true) {
            USBMessage* m = MessageListPopHead(&d->awaitingAck);
            if (!m) break;
            if (!acknowledged(a, n, m->sequence)) {
                MessageListPushHead(&d->awaitingAck, m);
                break;
            }
            MessageListPushTail(&d->completed, m);
            released = true;
        }
        if (ack & kAckRestartRequest) {
            // Rewinding again in the middle of a resend would start the same messages over, so a
            // repeated request is ignored.
            if (d->restartInProgress) {
                TraceText(&d->trace, "Received restart, already in restart");
            } else if (MessageListCount(&d->writing) > 0) {
                d->deferredRestart = true;
                d->deferredNumber = a;
                TraceText(&d->trace, "Received restart, deferred to write complete");
            } else {
                USBRestart(d, a);
                TraceText(&d->trace, "Received restart, restart complete");
            }
        }
    }
    if (released) USBSchedule(kWorkCompleted, d);
    USBSchedule(kWorkSend, d);
}

// Requires the protocol lock and an empty writing list. Messages ahead of the requested number are
// treated as received and completed. With 5, 6 and 7 waiting and nextSequence at 8, a restart at 6
// completes 5, sets restartEnd to 7 and resends from 6.
void USBRestart(USBDevice* d, uint8_t value) {
    const uint8_t r = value & 0x7F;
    bool found = false;
    while (USBMessage* m = MessageListPopHead(&d->awaitingAck)) {
        if (m->sequence == r) {
            MessageListPushHead(&d->awaitingAck, m);
            found = true;
            break;
        }
        MessageListPushTail(&d->completed, m);
    }
    if (found) {
        TraceText(&d->trace, "Restart sequence found");
        // Taking from the tail and pushing to the head keeps the order: 6 and 7 end up in front of
        // whatever was queued.
        while (USBMessage* m = MessageListPopTail(&d->awaitingAck))
            MessageListPushHead(&d->sendQueue, m);
        // A nextSequence of 1 may follow either 127 or 0, so the last number sent cannot be
        // derived; the requeued messages are numbered afresh from 0.
        if (d->nextSequence > 1) {
            d->restartEnd = static_cast<uint8_t>(d->nextSequence - 1);
            d->nextSequence = r;
            d->restartInProgress = true;
        } else {
            TraceText(&d->trace, "Current transmit ambiguous, reset to 0");
            d->nextSequence = d->restartEnd = 0;
            d->restartInProgress = false;
        }
    } else {
        // The requested number is not waiting, so everything that was has been completed and
        // nothing is resent.
        TraceText(&d->trace, "Couldn't restart, reset to 0");
        d->nextSequence = d->restartEnd = 0;
        d->restartInProgress = false;
    }
    d->deferredRestart = false;
    USBSchedule(kWorkCompleted, d);
}

// Unsent messages go to toRelease, which the caller must release after dropping the lock; those
// awaiting acknowledgement go to the completed list.
void USBResetProtocolLocked(USBDevice* d, ReleaseBatch* toRelease) {
    InterlockedExchange(&d->noGoodReadSinceReset, 1);
    d->ticksWithoutAck = 0;
    d->nextSequence = 0;
    d->deferredNumber = 0;
    d->restartEnd = 0;
    d->deferredRestart = false;
    d->restartInProgress = false;
    releaseLater(&d->sendQueue, toRelease);
    // Writes in flight stay with their packets until they complete.
    while (USBMessage* m = MessageListPopHead(&d->writing)) {
        // The flag tells USBWriteComplete which list to remove the write from. Moving it also
        // empties the writing list, so old writes no longer count against the limits.
        MessageSetFlags(m, kMsgFlushed);
        MessageListPushTail(&d->flushedWrites, m);
    }
    moveAll(&d->awaitingAck, &d->completed);
    USBSchedule(kWorkCompleted, d);
}

void USBResetProtocol(USBDevice* d) {
    ReleaseBatch toRelease;
    {
        SpinGuard guard(d->protocolLock);
        USBResetProtocolLocked(d, &toRelease);
    }
    toRelease.releaseAll();
}
