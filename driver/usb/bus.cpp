/*
 * Carries requests to the USB stack below in three ways: control requests that block until done,
 * control requests that free themselves on completion, and bulk or interrupt transfers that reuse
 * the packet of their message. The device counts what is in flight. Each count is raised before
 * the request or timer starts and, for requests, lowered only after the callback has returned, so
 * a count of zero means that no callback is still using the device.
 */
#include "driver/usb/bus.h"

#include <algorithm>
#include <new>

using namespace kern;

namespace {

constexpr ULONG kRequestTag = poolTag('Q', 'L', 'U', 'R');

// Fills the stack location that the driver below will read. It must be done anew before each
// IoCallDriver, since a fresh or reused packet has an empty one.
void prepareInternal(IRP* irp, URB* urb) {
    IO_STACK_LOCATION* next = IoGetNextIrpStackLocation(irp);
    next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    next->Parameters.DeviceIoControl.IoControlCode = IOCTL_INTERNAL_USB_SUBMIT_URB;
    next->Parameters.Others.Argument1 = urb;
}

// Sends the URB and waits for it. Passive level.
NTSTATUS callSync(USBDevice* d, URB* urb) {
    if (!d->lowerDevice) return STATUS_DEVICE_NOT_CONNECTED;
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK iosb;
    IRP* irp = IoBuildDeviceIoControlRequest(IOCTL_INTERNAL_USB_SUBMIT_URB, d->lowerDevice, nullptr,
                                             0, nullptr, 0, TRUE, &done, &iosb);
    // From here on the packet belongs to the I/O manager, which frees it on completion; it is
    // neither freed nor touched after the call.
    if (!irp) return STATUS_INSUFFICIENT_RESOURCES;
    IoGetNextIrpStackLocation(irp)->Parameters.Others.Argument1 = urb;
    NTSTATUS status = IoCallDriver(d->lowerDevice, irp);
    if (status == STATUS_PENDING) {
        // The event, the status block and the caller's URB live on the stack, so the wait has no
        // time-out and is not alertable: returning early would leave the driver below writing to a
        // dead frame.
        KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
        status = iosb.Status;
    }
    // The packet can succeed while the transfer failed, so the URB's own status has to agree.
    if (NT_SUCCESS(status) && !USBD_SUCCESS(urb->UrbHeader.Status)) status = STATUS_UNSUCCESSFUL;
    return status;
}

// An asynchronous control request: its URB and packet in one pool block,
// freed by the completion.
struct AsyncRequest {
    URB urb;
    USBDevice* device;
    USBResetDone done;
};

NTSTATUS asyncComplete(DEVICE_OBJECT*, IRP* irp, PVOID context) {
    auto* r = static_cast<AsyncRequest*>(context);
    USBDevice* d = r->device;
    const NTSTATUS status = irp->IoStatus.Status;
    // Copied out, like the device and the status, because the record is freed before the callback
    // runs.
    const USBResetDone done = r->done;
    IoFreeIrp(irp);
    r->~AsyncRequest();
    ExFreePool(r);
    if (done) done(d, status);
    InterlockedDecrement(&d->controlsOutstanding);
    // Stops the I/O manager from going on with a packet that was freed above.
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// Builds and sends an asynchronous request; fill sets up its URB.
template <class Fill>
NTSTATUS sendAsync(USBDevice* d, USBResetDone done, Fill fill) {
    // A failure returned from here means that nothing was sent and done has not been called. Once
    // the request is sent the result is STATUS_PENDING, even if the completion has already run, so
    // done reports each request only once.
    if (!d->lowerDevice) return STATUS_DEVICE_NOT_CONNECTED;
    void* mem = ExAllocatePoolWithTag(NonPagedPool, sizeof(AsyncRequest), kRequestTag);
    IRP* irp = mem ? IoAllocateIrp(d->lowerDevice->StackSize, FALSE) : nullptr;
    if (!irp) {
        if (mem) ExFreePool(mem);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    auto* r = new (mem) AsyncRequest{};
    r->device = d;
    r->done = done;
    fill(&r->urb);
    prepareInternal(irp, &r->urb);
    IoSetCompletionRoutine(irp, asyncComplete, r, TRUE, TRUE, TRUE);
    // Counted before the call, because the completion may run inside IoCallDriver and lower the
    // count again. After that call neither the record nor the packet may be touched.
    InterlockedIncrement(&d->controlsOutstanding);
    IoCallDriver(d->lowerDevice, irp);
    return STATUS_PENDING;
}

NTSTATUS transferComplete(DEVICE_OBJECT*, IRP* irp, PVOID context) {
    auto* m = static_cast<USBMessage*>(context);
    USBDevice* d = m->device;
    // The completion settles the race with the time-out by the armed flag.
    if (MessageTestAndClear(m, kMsgTimerArmed) && KeCancelTimer(&m->timer)) {
        // The references are dropped here only when KeCancelTimer really removed the timer. If it
        // had already expired, they are left alone.
        InterlockedDecrement(&m->timerRefs);
        InterlockedDecrement(&d->timersOutstanding);
    }
    // A time-out takes precedence over whatever status the packet ended with.
    m->status = MessageHas(m, kMsgTimedOut) ? STATUS_IO_TIMEOUT : irp->IoStatus.Status;
    m->usbStatus = m->urb.UrbHeader.Status;
    m->transferred = m->urb.UrbBulkOrInterruptTransfer.TransferBufferLength;
    const USBCompletion done = m->completion;
    if (done) done(d, m);
    // Lowered after the callback: if that submits the message again, the count goes from 1 to 2
    // and back to 1, without touching zero in between. The message itself is not used after the
    // callback.
    InterlockedDecrement(&d->irpsOutstanding);
    // The packet stays with its message for the next submit, so the I/O manager must not finish
    // it.
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// Sends the message's packet with a bulk or interrupt transfer; without a
// pipe or a device below, the completion runs at once with the failure.
void submit(USBDevice* d, USBMessage* m, USBD_PIPE_HANDLE pipe, void* buffer, ULONG length,
            ULONG flags, USBCompletion done) {
    m->device = d;
    m->completion = done;
    MessageClearFlags(m, kMsgTimedOut);
    if (!pipe || !d->lowerDevice) {
        // A write arms its timer before it gets here, so a transfer that is never sent has to
        // disarm it.
        if (MessageTestAndClear(m, kMsgTimerArmed) && KeCancelTimer(&m->timer)) {
            InterlockedDecrement(&m->timerRefs);
            InterlockedDecrement(&d->timersOutstanding);
        }
        m->status = STATUS_PIPE_NOT_AVAILABLE;
        m->usbStatus = USBD_STATUS_INVALID_PIPE_HANDLE;
        m->transferred = 0;
        KIRQL old;
        // The callback runs at dispatch level here, as it may from a real completion, so it must
        // not wait on either path.
        KeRaiseIrql(DISPATCH_LEVEL, &old);
        done(d, m);
        KeLowerIrql(old);
        return;
    }
    // Resets the packet from its last use and must come before the stack location and completion
    // routine are set, as it clears both.
    IoReuseIrp(m->irp, STATUS_SUCCESS);
    UsbBuildInterruptOrBulkTransferRequest(&m->urb, sizeof(_URB_BULK_OR_INTERRUPT_TRANSFER), pipe,
                                           buffer, length, flags);
    prepareInternal(m->irp, &m->urb);
    IoSetCompletionRoutine(m->irp, transferComplete, m, TRUE, TRUE, TRUE);
    InterlockedIncrement(&d->irpsOutstanding);
    IoCallDriver(d->lowerDevice, m->irp);
}

}  // namespace

NTSTATUS USBGetDescriptor(USBDevice* d, uint8_t type, uint8_t index, void* buffer, uint32_t length,
                          uint32_t* returned) {
    if (returned) *returned = 0;
    URB urb{};
    UsbBuildGetDescriptorRequest(&urb, sizeof(_URB_CONTROL_DESCRIPTOR_REQUEST), type, index, 0,
                                 buffer, length);
    const NTSTATUS status = callSync(d, &urb);
    if (NT_SUCCESS(status) && returned)
        *returned =
            std::min<uint32_t>(urb.UrbControlDescriptorRequest.TransferBufferLength, length);
    return status;
}

NTSTATUS USBVendorRequest(USBDevice* d, uint8_t request, uint16_t value, uint16_t index,
                          std::span<const uint8_t> data) {
    // One request carries at most 64 bytes. They are copied to a local buffer, which remains valid
    // because callSync returns only when the request is over.
    if (data.size() > 64) return STATUS_INVALID_PARAMETER;
    uint8_t piece[64];
    std::copy(data.begin(), data.end(), piece);
    URB urb{};
    UsbBuildVendorRequest(&urb, URB_FUNCTION_VENDOR_DEVICE,
                          sizeof(_URB_CONTROL_VENDOR_OR_CLASS_REQUEST), USBD_TRANSFER_DIRECTION_OUT,
                          0, request, value, index, data.empty() ? nullptr : piece,
                          static_cast<ULONG>(data.size()));
    return callSync(d, &urb);
}

// Writes in pieces of up to 64 bytes and stops at the first failure, leaving the earlier pieces
// written. For example, 150 bytes at 0x0100 go out as 64 at 0x0100, 64 at 0x0140 and 22 at 0x0180.
// Empty data succeeds without a request.
NTSTATUS USBWriteMemory(USBDevice* d, uint8_t request, uint16_t address,
                        std::span<const uint8_t> data) {
    for (size_t offset = 0; offset < data.size(); offset += 64) {
        const size_t n = std::min<size_t>(64, data.size() - offset);
        const NTSTATUS s = USBVendorRequest(d, request, static_cast<uint16_t>(address + offset), 0,
                                            data.subspan(offset, n));
        if (!NT_SUCCESS(s)) return s;
    }
    return STATUS_SUCCESS;
}

// Without a callback the outcome on the device is not reported; the caller learns only whether the
// request was sent.
NTSTATUS USBInterfaceFeature(USBDevice* d, uint16_t selector) {
    return sendAsync(d, nullptr, [selector](URB* urb) {
        UsbBuildFeatureRequest(urb, URB_FUNCTION_SET_FEATURE_TO_INTERFACE, selector, 0);
    });
}

NTSTATUS USBResetPipe(USBDevice* d, USBD_PIPE_HANDLE pipe, USBResetDone done) {
    NTSTATUS s = STATUS_PIPE_NOT_AVAILABLE;
    if (pipe)
        s = sendAsync(d, done, [pipe](URB* urb) {
            UsbBuildPipeRequest(urb, URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL, pipe);
        });
    // Covers the cases where no completion will come, so done is called once on every path, here
    // possibly before this function returns.
    if (s != STATUS_PENDING && done) done(d, s);
    return s;
}

void USBSubmitBulkRead(USBDevice* d, USBMessage* m, USBCompletion done) {
    // A read may end with fewer bytes than the buffer holds; the flag keeps that from counting as
    // an error.
    submit(d, m, d->bulkIn, m->wire, kBulkReadSize,
           USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK, done);
}

void USBSubmitInterruptRead(USBDevice* d, USBMessage* m, USBCompletion done) {
    submit(d, m, d->interruptIn, m->payload(), kInterruptReadSize,
           USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK, done);
}

void USBSubmitBulkWrite(USBDevice* d, USBMessage* m, uint32_t length, uint32_t timeoutMs,
                        USBCompletion done) {
    m->device = d;
    m->deadlineMs = KeQueryTickCountMs() + timeoutMs;
    InterlockedIncrement(&m->timerRefs);
    InterlockedIncrement(&d->timersOutstanding);
    // The references and the flag are in place before the timer starts, so an early expiry finds
    // them set.
    MessageSetFlags(m, kMsgTimerArmed);
    LARGE_INTEGER due;
    // A negative due time is relative and counts units of 100 ns: 500 ms becomes -5000000.
    due.QuadPart = -static_cast<LONGLONG>(timeoutMs) * 10000;
    KeSetTimer(&m->timer, due, &m->timerDpc);
    submit(d, m, d->bulkOut, m->wire, length, USBD_TRANSFER_DIRECTION_OUT, done);
}
