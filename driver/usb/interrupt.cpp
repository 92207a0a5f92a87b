// The interrupt pipe, which brings the bulk reads back after the bridge has
// retired them, and the pipe resets that the completions ask for.
#include "driver/usb/bus.h"
#include "driver/usb/receive.h"
#include "driver/usb/spin_guard.h"
#include "driver/usb/transport.h"

using namespace kern;

namespace {

// A pipe reset that fails leaves the transport dead until the device is
// started again.
bool resetDone(USBDevice* d, NTSTATUS status, volatile LONG* pending, uint32_t* failures) {
    // Cleared before the status is looked at, so whatever the outcome a later halt can ask for a
    // new reset: the completions schedule one only when they change this flag from 0 to 1.
    InterlockedExchange(pending, 0);
    if (NT_SUCCESS(status)) {
        *failures = 0;
        return true;
    }
    ++*failures;
    USBStopTransport(d);
    TraceClose(&d->trace);
    return false;
}

void bulkInResetDone(USBDevice* d, NTSTATUS status) {
    // USBStartReads posts nothing while bulkInResetPending is set, so the reads are scheduled only
    // after resetDone has cleared it.
    if (resetDone(d, status, &d->bulkInResetPending, &d->bulkInResetFailures))
        USBSchedule(kWorkStartReads, d);
}

void interruptResetDone(USBDevice* d, NTSTATUS status) {
    if (resetDone(d, status, &d->interruptResetPending, &d->interruptResetFailures))
        USBSchedule(kWorkInterruptRead, d);
}

void bulkOutResetDone(USBDevice* d, NTSTATUS status) {
    uint32_t failures = 0;
    if (resetDone(d, status, &d->bulkOutResetPending, &failures)) {
        USBSchedule(kWorkSend, d);
        return;
    }
    IRP* irps[64];
    const size_t n = MessageListIrps(&d->writing, irps, 64);
    for (size_t i = 0; i < n; ++i) IoCancelIrp(irps[i]);
}

}  // namespace

NTSTATUS USBStartInterruptRead(USBDevice* d) {
    if (!USBIsOpen(d) || !USBIsRunning(d)) {
        // Notes that a read was wanted while the device was closed or stopped. The return value is
        // STATUS_PENDING in every case, so it does not tell whether a read was posted.
        InterlockedExchange(&d->reevaluate, 1);
        return STATUS_PENDING;
    }
    USBMessage* m = nullptr;
    {
        // The count test and the push share one hold of readLock, so two callers cannot both pass
        // the limit on the same count. The submit waits until the lock is dropped.
        SpinGuard guard(d->readLock);
        if (MessageListCount(&d->interruptReading) < d->interruptReadsAllowed &&
            !d->interruptResetPending && d->retired) {
            m = MessageListPopHead(&d->interruptFree);
            if (m) MessageListPushTail(&d->interruptReading, m);
        }
    }
    if (m) USBSubmitInterruptRead(d, m, USBInterruptComplete);
    return STATUS_PENDING;
}

void USBInterruptComplete(USBDevice* d, USBMessage* m) {
    MessageListRemove(&d->interruptReading, m);
    MessageListPushTail(&d->interruptFree, m);
    if (NT_SUCCESS(m->status)) {
        const uint32_t n =
            m->transferred <= kInterruptReadSize ? m->transferred : kInterruptReadSize;
        // The restart signal is bit 0 of the last byte received: with 5 bytes transferred,
        // payload()[4] is tested. A transfer of 0 bytes has no last byte and is skipped.
        if (d->retired && n >= 1 && (m->payload()[n - 1] & 0x01)) {
            TraceText(&d->trace, "Read restart");
            // Must be clear before kWorkStartReads runs, because USBStartReads posts nothing while
            // retired is set.
            InterlockedExchange(&d->retired, 0);
            InterlockedExchange(&d->retireSkip, 2);
            USBSchedule(kWorkStartReads, d);
        }
        USBSchedule(kWorkInterruptRead, d);
    } else if (USBIsRunning(d) && m->status != STATUS_CANCELLED && USBD_HALTED(m->usbStatus)) {
        // Several reads can complete halted together; the exchange lets only the first schedule
        // the reset.
        if (InterlockedExchange(&d->interruptResetPending, 1) == 0)
            USBSchedule(kWorkResetInterrupt, d);
    } else if (USBD_HALTED(m->usbStatus)) {
        USBStopTransport(d);
    } else {
        USBSchedule(kWorkInterruptRead, d);
    }
}

void USBResetBulkIn(USBDevice* d) {
    USBResetPipe(d, d->bulkIn, bulkInResetDone);
}
void USBResetBulkOut(USBDevice* d) {
    USBResetPipe(d, d->bulkOut, bulkOutResetDone);
}
void USBResetInterrupt(USBDevice* d) {
    USBResetPipe(d, d->interruptIn, interruptResetDone);
}
