/*
 * Keeps the transport's messages on spin-locked lists, and makes, lends out, takes back and frees
 * them. A message carries its own link, IRP and timer, so moving it between lists allocates
 * nothing, but it can be on only one list at a time. A pool message circulates: USBTakeMessage
 * pops it and USBReleaseMessage puts it back. One made by USBAllocMessage is destroyed at its
 * release, or later by the time-out routine when that still holds a reference.
 */
#include "driver/usb/message.h"

#include <new>

#include "driver/usb/device.h"
#include "driver/usb/spin_guard.h"

using namespace kern;

namespace {

USBMessage* fromLink(LIST_ENTRY* e) {
    return CONTAINING_RECORD(e, USBMessage, link);
}

// The write time-out's routine: cancels the write when its time-out is still
// armed. A routine left over from an earlier write of the same message (its
// deadline not reached) does nothing.
void writeTimeoutRoutine(KDPC*, PVOID context, PVOID, PVOID) {
    auto* m = static_cast<USBMessage*>(context);
    USBDevice* d = m->device;
    if (KeQueryTickCountMs() >= m->deadlineMs && MessageTestAndClear(m, kMsgTimerArmed)) {
        // Set before the cancel, because IoCancelIrp can run the completion before it returns, and
        // the flag is then already there to be seen.
        MessageSetFlags(m, kMsgTimedOut);
        IoCancelIrp(m->irp);
    }
    if (d) InterlockedDecrement(&d->timersOutstanding);
    // Gives up this arm's reference. Only the call that brings the count to 0 may free, and only
    // when a release has already marked the message.
    if (InterlockedDecrement(&m->timerRefs) == 0 && MessageHas(m, kMsgFreeWhenIdle))
        MessageDestroy(m);
}

}  // namespace

void MessageListInit(MessageList* list) {
    InitializeListHead(&list->head);
    KeInitializeSpinLock(&list->lock);
    list->count = 0;
}

namespace {
// The message must be off every list: its link is overwritten without being unlinked first.
void push(MessageList* list, USBMessage* m, bool atHead) {
    SpinGuard guard(list->lock);
    if (atHead)
        InsertHeadList(&list->head, &m->link);
    else
        InsertTailList(&list->head, &m->link);
    m->list = list;
    ++list->count;
}
}  // namespace

void MessageListPushTail(MessageList* list, USBMessage* m) {
    push(list, m, false);
}
void MessageListPushHead(MessageList* list, USBMessage* m) {
    push(list, m, true);
}

USBMessage* MessageListPopHead(MessageList* list) {
    SpinGuard guard(list->lock);
    USBMessage* m = nullptr;
    if (!IsListEmpty(&list->head)) {
        m = fromLink(RemoveHeadList(&list->head));
        // With the list pointer cleared, a later MessageListRemove of this message returns false
        // instead of unlinking it twice.
        m->list = nullptr;
        --list->count;
    }
    return m;
}

USBMessage* MessageListPopTail(MessageList* list) {
    SpinGuard guard(list->lock);
    USBMessage* m = nullptr;
    if (!IsListEmpty(&list->head)) {
        LIST_ENTRY* e = list->head.Blink;
        RemoveEntryList(e);
        m = fromLink(e);
        m->list = nullptr;
        --list->count;
    }
    return m;
}

bool MessageListRemove(MessageList* list, USBMessage* m) {
    SpinGuard guard(list->lock);
    // Compared under the lock, so when two paths try to take the same message from this list, one
    // gets true and the other leaves the links alone.
    const bool held = m->list == list;
    if (held) {
        RemoveEntryList(&m->link);
        m->list = nullptr;
        --list->count;
    }
    return held;
}

LONG MessageListCount(const MessageList* list) {
    // Read without the list's lock, so the value may be out of date at once. USBStartReads and
    // USBStartInterruptRead hold readLock from the count to their push to keep their limits.
    return list->count;
}

size_t MessageListIrps(MessageList* list, IRP** out, size_t max) {
    SpinGuard guard(list->lock);
    size_t n = 0;
    for (LIST_ENTRY* e = list->head.Flink; e != &list->head && n < max; e = e->Flink)
        out[n++] = fromLink(e)->irp;
    return n;
}

void MessageSetFlags(USBMessage* m, LONG bits) {
    USBSetBits(&m->flags, bits);
}
void MessageClearFlags(USBMessage* m, LONG bits) {
    USBClearBits(&m->flags, bits);
}
bool MessageTestAndClear(USBMessage* m, LONG bits) {
    return (USBClearBits(&m->flags, bits) & bits) != 0;
}

bool MessageHas(const USBMessage* m, LONG bits) {
    return (m->flags & bits) != 0;
}

USBMessage* MessageCreate(USBDevice* device, size_t capacity, bool outsidePool) {
    // The capacity must fit the message's 16-bit field, and the IRP's stack size comes from the
    // lower device.
    if (!device->lowerDevice || capacity > 0xFFFF) return nullptr;
    // One block holds the control part, the 10-byte header and the payload: a capacity of 2048
    // adds 2058 bytes. It is non-paged because messages are used under spin locks.
    const size_t bytes = sizeof(USBMessage) + kWireHeaderSize + capacity;
    void* mem = ExAllocatePoolWithTag(NonPagedPool, bytes, kUsbPoolTag);
    if (!mem) return nullptr;
    auto* m = new (mem) USBMessage{};
    m->irp = IoAllocateIrp(device->lowerDevice->StackSize, FALSE);
    if (!m->irp) {
        m->~USBMessage();
        ExFreePool(mem);
        return nullptr;
    }
    m->device = device;
    m->wire = reinterpret_cast<uint8_t*>(m + 1);
    m->capacity = static_cast<uint16_t>(capacity);
    m->flags = outsidePool ? kMsgOutsidePool : 0;
    KeInitializeTimer(&m->timer);
    KeInitializeDpc(&m->timerDpc, writeTimeoutRoutine, m);
    InterlockedIncrement(&device->messagesLive);
    return m;
}

// Neither unlinks the message nor cancels its timer, so it must be off every list with no time-out
// routine still to run.
void MessageDestroy(USBMessage* m) {
    if (!m) return;
    if (m->irp) IoFreeIrp(m->irp);
    if (m->device) InterlockedDecrement(&m->device->messagesLive);
    m->~USBMessage();
    ExFreePool(m);
}

USBMessage* USBTakeMessage(USBDevice* device, size_t size) {
    if (!device) return nullptr;
    USBMessage* m = MessageListPopHead(&device->pool);
    if (!m) return nullptr;
    if (size > m->capacity) {
        // Only the head is tried. A message that is too small goes back to the head, which keeps
        // the pool's order.
        MessageListPushHead(&device->pool, m);
        return nullptr;
    }
    m->flags = 0;
    m->kind = 0;
    m->frame = 0;
    m->upperOwned = 0;
    m->attempt = 0;
    m->payloadLength = static_cast<uint16_t>(size);
    return m;
}

USBMessage* USBAllocMessage(USBDevice* device, size_t size) {
    if (!device || size > 0xFFFF - 256) return nullptr;
    // Rounds down to a multiple of 128 after adding 255, which leaves at least 128 bytes to spare:
    // size 1 gives 256, size 2048 gives 2176. The limit above keeps the result within 16 bits.
    const size_t capacity = (size + 128 + 127) / 128 * 128;
    USBMessage* m = MessageCreate(device, capacity, true);
    if (!m) return nullptr;
    m->payloadLength = static_cast<uint16_t>(size);
    return m;
}

void USBReleaseMessage(USBDevice* device, USBMessage* m) {
    if (!device || !m) return;
    if (m->frame) {
        // Cleared before the upper edge is told, so one frame is accounted for once.
        m->frame = 0;
        USBUpper(device).sendAccounting(-1);
    }
    m->upperOwned = 0;
    if (!MessageHas(m, kMsgOutsidePool)) {
        MessageListPushTail(&device->pool, m);
        return;
    }
    // A time-out routine that may still run keeps the message until it has.
    InterlockedIncrement(&m->timerRefs);
    // The extra reference keeps the count above 0 while the mark is set, so exactly one side
    // frees. With one routine due the count goes 1, 2, 1 and the routine frees; with none it goes
    // 0, 1, 0 and the next line does.
    MessageSetFlags(m, kMsgFreeWhenIdle);
    if (InterlockedDecrement(&m->timerRefs) == 0) MessageDestroy(m);
}

void ReleaseBatch::add(USBMessage* m) {
    // Borrows the list link as a one-way chain, so the message must already be off its list. The
    // last one added is released first.
    m->link.Flink = head_ ? &head_->link : nullptr;
    m->link.Blink = nullptr;
    head_ = m;
}

void ReleaseBatch::releaseAll() {
    while (head_) {
        USBMessage* m = head_;
        // The next message is read before the release, which may free this one or relink it into
        // the pool.
        head_ = m->link.Flink ? CONTAINING_RECORD(m->link.Flink, USBMessage, link) : nullptr;
        USBReleaseMessage(m->device, m);
    }
}
