/*
 * Builds, starts, quiesces and frees the device context of one adapter. Bring-up runs
 * USBAllocateDevice, USBStartDevice (descriptors, configuration, bridge firmware) and
 * USBOpenDevice in that order. Teardown nests: USBDestroyDevice calls USBStop, which calls
 * USBSuspend, which calls USBCancelAll. Packets, timers, control requests and workers refer to the
 * context and are tracked by counters in it; teardown polls those counters with time limits and
 * frees the context only once they have reached zero. The waits sleep, so start and teardown need
 * passive level.
 */
#include "driver/usb/device.h"

#include <algorithm>
#include <new>

#include "driver/usb/bridge_firmware.h"
#include "driver/usb/bus.h"
#include "driver/usb/read_cache.h"
#include "driver/usb/receive.h"
#include "driver/usb/request_state.h"
#include "driver/usb/transport.h"

using namespace kern;

namespace {

constexpr uint16_t kBridgeVendor = 0x0547;
constexpr uint16_t kBridgeProduct = 0x0080;
constexpr uint32_t kPollMs = 10;
// Teardown waits for every packet and routine; one that never ends leaves
// the memory allocated rather than freed under it.
constexpr uint32_t kQuiesceLimitMs = 60000;

// Stands in for a missing owner, so that callers can use the result of USBUpper without a null
// test. It holds no state, which lets one static object serve every device.
class NoUpperLayers : public USBUpperLayers {
  public:
    void sendAccounting(int32_t) override {}
    bool receiveFrame(USBMessage*) override { return true; }
    void requestTimer() override {}
    void deferredWork() override {}
    void queueRecord(uint16_t, std::span<const uint8_t>) override {}
    void setLinkStatus(uint16_t) override {}
    void addTallies(std::span<const uint32_t, 23>) override {}
};

// Hands the flush on as scheduled work instead of doing it inside the tracing caller.
void traceFlushRequest(void* context) {
    USBSchedule(kWorkTraceFlush, static_cast<USBDevice*>(context));
}

// The last argument of USBWorker is the index into workers: 1 for this deferred call at dispatch
// level, 0 for the work item below at passive level.
void dpcWorker(KDPC*, PVOID context, PVOID, PVOID) {
    USBWorker(static_cast<USBDevice*>(context), 1);
}
void itemWorker(PVOID context) {
    USBWorker(static_cast<USBDevice*>(context), 0);
}

// Destroys the messages outright, so none may still have a packet or timer in flight. Teardown
// waits for those counters first.
void freeMessages(MessageList* list) {
    while (USBMessage* m = MessageListPopHead(list)) MessageDestroy(m);
}

// Waits (polling) until cond holds or the time passes; true when it held.
template <class Cond>
bool waitFor(Cond cond, uint32_t limitMs) {
    // The condition is tested before the limit, so one that comes true during the last sleep still
    // counts. A limit of 500 gives up to 51 tests and 50 sleeps of 10 ms. Only the nominal sleep
    // time is added up, so the real wait can be longer.
    for (uint32_t waited = 0; !cond(); waited += kPollMs) {
        if (waited >= limitMs) return false;
        USBSleep(kPollMs);
    }
    return true;
}

// Cancels every packet of the list and waits until the list is empty.
void cancelList(MessageList* list, uint32_t limitMs) {
    // The packets are collected before the first is cancelled, because IoCancelIrp can complete a
    // packet within the call and so change the list. One call cancels at most 64. The list empties
    // as completions take their messages off it, and a wait that runs out is not reported.
    IRP* irps[64];
    const size_t n = MessageListIrps(list, irps, 64);
    for (size_t i = 0; i < n; ++i) IoCancelIrp(irps[i]);
    waitFor([list] { return MessageListCount(list) == 0; }, limitMs);
}

// A worker counts as idle only when it is neither queued nor executing; either way it still holds
// the device pointer.
bool workersIdle(USBDevice* d) {
    return d->workers[0].scheduled == 0 && d->workers[0].running == 0 &&
           d->workers[1].scheduled == 0 && d->workers[1].running == 0;
}

// The condition for freeing the device: no packet, timer, control request, tick routine, request
// caller or worker may still touch it.
bool quiesced(USBDevice* d) {
    return d->irpsOutstanding == 0 && d->timersOutstanding == 0 && d->controlsOutstanding == 0 &&
           d->tickActive == 0 && d->requestCallers == 0 && workersIdle(d);
}

// Writes n + 1 elements, the last being the terminator.
void copyString(char16_t* out, const WCHAR* in, int n) {
    for (int i = 0; i < n; ++i) out[i] = in[i];
    out[n] = 0;
}

// The capacity leaves out the terminator: 32 for the arrays of 33, 12 for the serial number's 13.
// Index 0 means that the device has no such string. That case and a failed read both leave an
// empty string, so a missing string does not stop the start.
void readString(USBDevice* d, uint8_t index, char16_t* out, int capacity) {
    out[0] = 0;
    if (index == 0) return;
    uint8_t buffer[68];
    uint32_t got = 0;
    if (!NT_SUCCESS(
            USBGetDescriptor(d, USB_STRING_DESCRIPTOR_TYPE, index, buffer, sizeof buffer, &got)))
        return;
    WCHAR chars[34];
    const int n = UsbDecodeStringDescriptor(std::span<const UCHAR>(buffer, got), chars, capacity);
    if (n > 0) copyString(out, chars, n);
}

}  // namespace

USBUpperLayers& USBUpper(USBDevice* d) {
    static NoUpperLayers none;
    return d && d->owner ? *d->owner : none;
}

bool USBIsOpen(const USBDevice* d) {
    return (d->state & kUsbOpen) != 0;
}
bool USBIsRunning(const USBDevice* d) {
    return (d->flags & kUsbRunning) != 0;
}

void USBSleep(uint32_t ms) {
    LARGE_INTEGER interval;
    // A negative interval is relative, in units of 100 ns: 10 ms becomes -100000.
    interval.QuadPart = -static_cast<LONGLONG>(ms) * 10000;
    KeDelayExecutionThread(KernelMode, FALSE, &interval);
}

// Retries until no other processor has changed the word between the read and the exchange, so
// concurrent changes to other bits are kept. With the word at 0x11, setting 0x80 stores 0x91 and
// returns 0x11. The returned word tells a caller whether it was the one to set the bit, which
// USBStop relies on.
LONG USBSetBits(volatile LONG* word, LONG bits) {
    LONG old = *word;
    while (true) {
        const LONG seen = InterlockedCompareExchange(word, old | bits, old);
        if (seen == old) return old;
        old = seen;
    }
}

LONG USBClearBits(volatile LONG* word, LONG bits) {
    LONG old = *word;
    while (true) {
        const LONG seen = InterlockedCompareExchange(word, old & ~bits, old);
        if (seen == old) return old;
        old = seen;
    }
}

void USBStopTransport(USBDevice* d) {
    USBClearBits(&d->flags, kUsbRunning);
    USBEndRequest(d, 5);
}

USBDevice* USBAllocateDevice(USBUpperLayers* owner, DEVICE_OBJECT* physicalDevice,
                             DEVICE_OBJECT* lowerDevice, uint16_t instance, uint32_t options,
                             uint16_t retireTimeout, uint16_t cacheAgeSeconds) {
    void* mem = ExAllocatePoolWithTag(NonPagedPool, sizeof(USBDevice), kUsbPoolTag);
    if (!mem) return nullptr;
    // The empty braces zero the whole context, so the lines below set only what must differ from
    // zero or needs an initializing call.
    auto* d = new (mem) USBDevice{};
    d->owner = owner;
    d->physicalDevice = physicalDevice;
    d->lowerDevice = lowerDevice;
    d->instance = instance;
    d->flags = kUsbRunning;
    TraceInit(&d->trace, 'U', instance, traceFlushRequest, d);
    KeInitializeEvent(&d->requestDone, SynchronizationEvent, FALSE);
    KeInitializeEvent(&d->ownerFree, SynchronizationEvent, FALSE);

    // WDM 1.10 is the level of Windows 2000, so this is true on that system or later with more
    // than one processor. Such machines get one read and one write at a time, as the option also
    // forces; others get 3 reads and 4 writes.
    const bool multiprocessorNt = IoIsWdmVersionAvailable(1, 0x10) && KeNumberProcessors() > 1;
    d->oneReadOneWrite = (options & kUsbOptionOneReadOneWrite) != 0;
    d->readLimit = multiprocessorNt || d->oneReadOneWrite ? 1 : 3;
    d->writeLimit = multiprocessorNt || d->oneReadOneWrite ? 1 : 4;
    // Either power-save option also asks for the interrupt pipe. This must be settled before
    // USBSelectConfiguration, which leaves interruptIn null without it.
    if (options & kUsbOptionPowerSave) d->useInterruptPipe = d->powerSaveAtStart = true;
    if (options & kUsbOptionPowerSaveFC09) d->useInterruptPipe = d->powerSaveFollowsFC09 = true;
    d->retireTimeout = retireTimeout;
    d->cacheAgeMs = uint32_t(cacheAgeSeconds) * 1000;

    for (MessageList* l :
         {&d->pool, &d->sendQueue, &d->writing, &d->awaitingAck, &d->completed, &d->reading,
          &d->received, &d->interruptReading, &d->interruptFree, &d->flushedWrites})
        MessageListInit(l);
    KeInitializeSpinLock(&d->protocolLock);
    KeInitializeSpinLock(&d->requestLock);
    KeInitializeSpinLock(&d->cacheLock);
    KeInitializeSpinLock(&d->readLock);
    d->expectedType = kNoType;
    d->requestResult = kRequestPending;
    d->noGoodReadSinceReset = 1;
    USBInitTick(d);
    KeInitializeDpc(&d->workerDpc, dpcWorker, d);
    ExInitializeWorkItem(&d->workItem, itemWorker, d);

    // The pool is filled completely or the device is not created. On failure the context is undone
    // by hand, since nothing has been submitted or armed that would have to be waited for.
    for (int i = 0; i < kUsbPoolMessages; ++i) {
        USBMessage* m = MessageCreate(d, kPoolPayloadSize, false);
        if (!m) {
            freeMessages(&d->pool);
            d->~USBDevice();
            ExFreePool(mem);
            return nullptr;
        }
        MessageListPushTail(&d->pool, m);
    }
    return d;
}

// On failure, whatever was allocated stays attached to the device for USBDestroyDevice to free.
NTSTATUS USBStartDevice(USBDevice* d) {
    NTSTATUS status = USBReadDescriptors(d);
    if (NT_SUCCESS(status)) status = USBLoadBridgeFirmware(d);
    if (NT_SUCCESS(status)) {
        USBSetBits(&d->flags, kUsbStarted | kUsbRunning);
        // interruptIn is set only when a power-save option asked for the pipe and the
        // configuration has one. Without it, no interrupt messages are made and interrupt reads
        // stay disallowed.
        if (d->interruptIn) {
            for (int i = 0; i < kUsbInterruptMessages && NT_SUCCESS(status); ++i) {
                USBMessage* m = MessageCreate(d, kInterruptPayloadSize, false);
                if (m)
                    MessageListPushTail(&d->interruptFree, m);
                else
                    status = STATUS_INSUFFICIENT_RESOURCES;
            }
            d->interruptReadsAllowed = 1;
        }
    }
    if (!NT_SUCCESS(status)) {
        // Clearing the started bit matters to USBSuspend, which then neither closes the trace nor
        // sends the suspend feature.
        USBClearBits(&d->flags, kUsbStarted);
        USBSetBits(&d->flags, status == STATUS_PIPE_NOT_AVAILABLE ? kUsbNoPipes : kUsbStartFailed);
        return status;
    }
    USBSleep(250);
    // The result is ignored: a device that refuses the retire time-out still starts.
    USBVendorRequest(d, kVendorRetireTimeout, d->retireTimeout, 0);
    if (d->powerSaveAtStart) {
        d->powerSaveOn = 1;
        USBInterfaceFeature(d, kFeaturePowerSaveOn);
    }
    return STATUS_SUCCESS;
}

void USBOpenDevice(USBDevice* d) {
    d->reevaluate = 1;
    USBStartTick(d);
    USBSetBits(&d->state, kUsbOpen);
    d->restartDue = 1;
}

USBDevice* USBCreateDevice(USBUpperLayers* owner, DEVICE_OBJECT* physicalDevice,
                           DEVICE_OBJECT* lowerDevice, uint16_t instance, uint32_t options,
                           uint16_t retireTimeout, uint16_t cacheAgeSeconds) {
    USBDevice* d = USBAllocateDevice(owner, physicalDevice, lowerDevice, instance, options,
                                     retireTimeout, cacheAgeSeconds);
    if (!d) return nullptr;
    if (!NT_SUCCESS(USBStartDevice(d))) {
        // The destroy path copes with a partly started device, because it tests each optional
        // allocation for null.
        USBDestroyDevice(d);
        return nullptr;
    }
    USBOpenDevice(d);
    return d;
}

NTSTATUS USBReadDescriptors(USBDevice* d) {
    uint8_t raw[18] = {};
    uint32_t got = 0;
    NTSTATUS status = USBGetDescriptor(d, USB_DEVICE_DESCRIPTOR_TYPE, 0, raw, sizeof raw, &got);
    if (!NT_SUCCESS(status)) return status;
    // A malformed device descriptor ends the start with the general failure flag, while a
    // malformed configuration descriptor below counts as having no pipes.
    if (!UsbDecodeDeviceDescriptor(std::span<const UCHAR>(raw, got), &d->deviceDescriptor))
        return STATUS_UNSUCCESSFUL;

    // The block is allocated once and refilled if the descriptors are read again; it lives until
    // the device is destroyed.
    if (!d->boardInfo) {
        void* mem = ExAllocatePoolWithTag(NonPagedPool, sizeof(BoardInfo), kUsbPoolTag);
        if (!mem) return STATUS_NO_MEMORY;
        d->boardInfo = new (mem) BoardInfo{};
    }
    BoardInfo* b = d->boardInfo;
    b->vendorId = d->deviceDescriptor.idVendor;
    b->productId = d->deviceDescriptor.idProduct;
    b->deviceRelease = d->deviceDescriptor.bcdDevice;
    readString(d, d->deviceDescriptor.iManufacturer, b->manufacturer, 32);
    readString(d, d->deviceDescriptor.iProduct, b->product, 32);
    readString(d, d->deviceDescriptor.iSerialNumber, b->serial, 12);

    uint8_t board[254];
    b->boardBytes = 0;
    // The board descriptor is optional: on failure boardBytes stays 0 and the start goes on. At
    // least 2 bytes are needed for the count word.
    if (NT_SUCCESS(USBGetDescriptor(d, kDescriptorBoardInfo, 0, board, sizeof board, &got)) &&
        got >= 2) {
        const uint32_t count = uint32_t(board[0]) | uint32_t(board[1]) << 8;
        // The count comes from the device, so it is limited by what arrived and by the room in
        // board. Bytes 0x2C 0x01 give 300; with 254 bytes received, 252 are kept.
        const uint32_t n = std::min<uint32_t>({count, got, uint32_t(sizeof b->board)});
        std::copy(board, board + n, b->board);
        b->boardBytes = static_cast<uint16_t>(n);
    }

    // The fixed head is read first only to learn the total length; the second read then fetches
    // the whole configuration with its interfaces and endpoints.
    uint8_t head[kUsbConfigurationDescriptorSize];
    status = USBGetDescriptor(d, USB_CONFIGURATION_DESCRIPTOR_TYPE, 0, head, sizeof head, &got);
    if (!NT_SUCCESS(status)) return status;
    USB_CONFIGURATION_DESCRIPTOR cd;
    if (!UsbDecodeConfigurationDescriptor(std::span<const UCHAR>(head, got), &cd))
        return STATUS_PIPE_NOT_AVAILABLE;
    const uint32_t length = uint32_t(cd.wTotalLength) + 16;
    auto* config = static_cast<uint8_t*>(ExAllocatePoolWithTag(NonPagedPool, length, kUsbPoolTag));
    if (!config) return STATUS_NO_MEMORY;
    status = USBGetDescriptor(d, USB_CONFIGURATION_DESCRIPTOR_TYPE, 0, config, length, &got);
    if (NT_SUCCESS(status)) status = USBSelectConfiguration(d, config, got);
    ExFreePool(config);
    return status;
}

NTSTATUS USBSelectConfiguration(USBDevice* d, const uint8_t* configuration, size_t length) {
    const std::span<const UCHAR> config(configuration, length);
    const bool bridgeIdentity = d->deviceDescriptor.idVendor == kBridgeVendor &&
                                d->deviceDescriptor.idProduct == kBridgeProduct;
    USB_INTERFACE_DESCRIPTOR iface;
    // Looks for interface 0 with any class, subclass and protocol. The alternate setting is 1 for
    // the device with the bridge's own identity, 0 for others.
    const LONG at = USBD_ParseConfigurationDescriptorEx(config, 0, 0, bridgeIdentity ? 1 : 0, -1,
                                                        -1, -1, &iface);
    if (at < 0) return STATUS_PIPE_NOT_AVAILABLE;
    // The second entry ends the list. The call fills in Interface of the first, which points into
    // the request block.
    USBD_INTERFACE_LIST_ENTRY list[2] = {{at, nullptr}, {-1, nullptr}};
    URB* urb = USBD_CreateConfigurationRequestEx(config, list);
    if (!urb || !list[0].Interface) {
        if (urb) ExFreePool(urb);
        return STATUS_PIPE_NOT_AVAILABLE;
    }
    USBD_INTERFACE_INFORMATION* info = list[0].Interface;
    // The transfer limit has to be in the request before it is sent, because the bus driver takes
    // it from there when it opens the pipes.
    for (ULONG i = 0; i < info->NumberOfPipes && i < ULONG(USBD_MAX_PIPES); ++i)
        if (info->Pipes[i].PipeType != UsbdPipeTypeIsochronous)
            info->Pipes[i].MaximumTransferSize = 4096;
    // The URB is long; the synchronous call sends it as it is.
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK iosb;
    NTSTATUS status = STATUS_INSUFFICIENT_RESOURCES;
    IRP* irp = IoBuildDeviceIoControlRequest(IOCTL_INTERNAL_USB_SUBMIT_URB, d->lowerDevice, nullptr,
                                             0, nullptr, 0, TRUE, &done, &iosb);
    if (irp) {
        IoGetNextIrpStackLocation(irp)->Parameters.Others.Argument1 = urb;
        status = IoCallDriver(d->lowerDevice, irp);
        if (status == STATUS_PENDING) {
            // The wait has no time-out because the event, the status block and the request block
            // must outlast the packet, and the first two are on this stack.
            KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
            status = iosb.Status;
        }
        // The packet can succeed while the USB request inside it failed, so both statuses are
        // checked.
        if (NT_SUCCESS(status) && !USBD_SUCCESS(urb->UrbHeader.Status))
            status = STATUS_UNSUCCESSFUL;
    }
    if (!NT_SUCCESS(status)) {
        ExFreePool(urb);
        return STATUS_PIPE_NOT_AVAILABLE;
    }
    d->configurationHandle = urb->UrbSelectConfiguration.ConfigurationHandle;
    // The interface information is copied out of the request block before that block is freed,
    // since info points into it.
    if (!d->interfaceInfo) {
        void* mem =
            ExAllocatePoolWithTag(NonPagedPool, sizeof(USBD_INTERFACE_INFORMATION), kUsbPoolTag);
        if (!mem) {
            ExFreePool(urb);
            return STATUS_NO_MEMORY;
        }
        d->interfaceInfo = new (mem) USBD_INTERFACE_INFORMATION{};
    }
    *d->interfaceInfo = *info;
    ExFreePool(urb);

    d->bulkIn = d->bulkOut = d->interruptIn = nullptr;
    const USBD_INTERFACE_INFORMATION& kept = *d->interfaceInfo;
    for (ULONG i = 0; i < kept.NumberOfPipes && i < ULONG(USBD_MAX_PIPES); ++i) {
        const USBD_PIPE_INFORMATION& p = kept.Pipes[i];
        const bool in = USB_ENDPOINT_DIRECTION_IN(p.EndpointAddress);
        // Only bulk endpoint number 2 is used: address 0x82 becomes bulkIn and 0x02 becomes
        // bulkOut. Both must be present, or the start fails for want of pipes.
        if (p.PipeType == UsbdPipeTypeBulk && (p.EndpointAddress & 0x0F) == 2) {
            (in ? d->bulkIn : d->bulkOut) = p.PipeHandle;
        } else if (p.PipeType == UsbdPipeTypeInterrupt && in && d->useInterruptPipe) {
            d->interruptIn = p.PipeHandle;
        }
    }
    if (!d->bulkIn || !d->bulkOut) return STATUS_PIPE_NOT_AVAILABLE;
    return STATUS_SUCCESS;
}

// Each wait is bounded and its result ignored, so the call takes about 17.5 seconds at worst and
// may return with packets outstanding. USBStop and USBDestroyDevice check the counters again
// before they free messages.
void USBCancelAll(USBDevice* d) {
    waitFor(
        [d] {
            return d->bulkInResetPending == 0 && d->bulkOutResetPending == 0 &&
                   d->interruptResetPending == 0;
        },
        500);
    cancelList(&d->interruptReading, 500);
    USBReleaseAll(d, &d->sendQueue);
    cancelList(&d->writing, 4000);
    // USBSuspend resets the protocol before it comes here, and writes let go of by that reset are
    // on this list instead of writing.
    cancelList(&d->flushedWrites, 4000);
    waitFor([d] { return d->bulkInResetPending == 0; }, 500);
    cancelList(&d->reading, 4000);
    waitFor([d] { return d->irpsOutstanding == 0; }, 4000);
}

void USBSuspend(USBDevice* d) {
    if (!d) return;
    InterlockedExchange(&d->suspending, 1);
    // A request that waits for its answer ends with 4; the tick's work item
    // (which may wait for one) must have finished.
    for (int polls = 0; polls < 50; ++polls) {
        USBEndRequest(d, 4);
        if (d->requestOwner == 0 && d->requestCallers == 0 && d->workers[0].running == 0) break;
        USBSleep(200);
    }

    USBClearBits(&d->state, kUsbOpen);
    USBStopTransport(d);
    USBResetProtocol(d);
    InterlockedExchange(&d->noGoodReadSinceReset, 0);
    // A device that never started has traced nothing, and must not end the
    // tracing of the others.
    if (d->flags & kUsbStarted) TraceClose(&d->trace);
    USBCancelTick(d);

    USBCancelAll(d);
    if (d->flags & kUsbStarted) {
        USBInterfaceFeature(d, kFeatureBeforeSuspend);
        // The feature request is asynchronous, so it gets up to half a second to complete before
        // teardown goes on.
        waitFor([d] { return d->controlsOutstanding == 0; }, 500);
    }
    // Returning these messages to the pool is what lets USBStop free them along with it.
    for (MessageList* l : {&d->received, &d->sendQueue, &d->awaitingAck, &d->completed})
        USBReleaseAll(d, l);
}

LONG USBStop(USBDevice* d) {
    if (!d) return 0;
    // The bit was already set if an earlier call stopped the device, so the work is done once even
    // when USBDestroyDevice follows a separate stop.
    if (USBSetBits(&d->flags, kUsbStopped) & kUsbStopped) return 0;
    USBSuspend(d);
    // Timers count as well as packets, because a write's time-out refers to its message. If the
    // wait runs out, the pool is left for USBDestroyDevice.
    if (waitFor([d] { return d->timersOutstanding == 0 && d->irpsOutstanding == 0; }, 4000))
        freeMessages(&d->pool);
    if (d->interfaceInfo) {
        d->interfaceInfo->~USBD_INTERFACE_INFORMATION();
        ExFreePool(d->interfaceInfo);
        // Set to null so that USBDestroyDevice does not free it again.
        d->interfaceInfo = nullptr;
    }
    d->bulkIn = d->bulkOut = nullptr;
    return 0;
}

void USBDestroyDevice(USBDevice* d) {
    if (!d) return;
    USBClearBits(&d->state, kUsbOpen);
    USBSetBits(&d->state, kUsbDestroying);
    USBStop(d);
    USBClearBits(&d->flags, kUsbRunning);
    USBCancelTick(d);
    // A call removed from the queue never runs, so its scheduled mark must be cleared here;
    // otherwise workersIdle would stay false and the wait below would run to its limit.
    if (KeRemoveQueueDpc(&d->workerDpc)) InterlockedExchange(&d->workers[1].scheduled, 0);
    if (!waitFor([d] { return quiesced(d); }, kQuiesceLimitMs)) return;

    TraceRelease(&d->trace);
    freeMessages(&d->pool);
    freeMessages(&d->interruptFree);
    USBCacheFree(d);
    if (d->boardInfo) {
        d->boardInfo->~BoardInfo();
        ExFreePool(d->boardInfo);
    }
    if (d->interfaceInfo) {
        d->interfaceInfo->~USBD_INTERFACE_INFORMATION();
        ExFreePool(d->interfaceInfo);
    }
    // The context was built in place in pool memory, so its destructor is called by hand before
    // the memory is returned.
    d->~USBDevice();
    ExFreePool(d);
}

// The view points into the device's own block, count word included, and is valid until the device
// is destroyed. It is empty for a null device or before the descriptors are read.
std::span<const uint8_t> USBBoardInfo(const USBDevice* d) {
    if (!d || !d->boardInfo) return {};
    return {d->boardInfo->board, d->boardInfo->boardBytes};
}
