// The USB bus: URBs in, setup packets and transfers out to the device.
#include "platform/kernel/usb_bus.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/kernel.h"
#include "platform/kernel/usb_parse.h"

namespace kern {

// The bus's own record of an endpoint. Its heap address is the PipeHandle the driver gets, so it
// must not move while the handle is in use.
struct UsbPort::Pipe {
    USBD_PIPE_INFORMATION info;
    // Set by a failure of the halted class, real or injected; cleared when the device acknowledges
    // the halt clear in pipeRequest.
    bool halted = false;
};

// One bulk or interrupt transfer between transfer() and its completion. The port owns it through a
// raw pointer, in pending_ while the device works on it and in spareTransfers_ or freed
// afterwards.
struct UsbPort::PendingTransfer : usb::Transfer {
    // Also for a record kept from an earlier transfer.
    void start(UsbPort* p, IRP* i, URB* u, Pipe* pp, std::span<const uint8_t> out,
               size_t capacity) {
        port = p;
        irp = i;
        urb = u;
        pipe = pp;
        // A reused record still carries true from its last completion, and transferDone would take
        // the new one for a duplicate.
        done = false;
        endpoint_ = pp->info.EndpointAddress;
        out_ = out;
        capacity_ = capacity;
    }
    void complete(usb::Handshake handshake, std::span<const uint8_t> inData) override {
        port->transferDone(this, handshake, inData);
    }
    UsbPort* port = nullptr;
    IRP* irp = nullptr;
    URB* urb = nullptr;
    Pipe* pipe = nullptr;
    bool done = false;
};

namespace {
// Finished transfers' records kept for the next: a device has a few in
// flight, and every request makes two.
constexpr size_t kKeptTransfers = 8;
}  // namespace

UsbBus::UsbBus() = default;
UsbBus::~UsbBus() = default;

// Ports count from 1 but device names from 0: the first is port 1, \Device\USBPDO-0. The
// unique_ptr keeps returned references valid when the vector grows.
UsbPort& UsbBus::addPort() {
    ports_.push_back(std::make_unique<UsbPort>(int(ports_.size()) + 1));
    return *ports_.back();
}

UsbPort::UsbPort(int number)
    : number_(number), name_("\\Device\\USBPDO-" + std::to_string(number - 1)) {
    object_.StackSize = 1;
    object_.handler = this;
    // Points into name_, so name_ must stay unchanged for as long as object_ is used.
    object_.name = name_.c_str();
}

UsbPort::~UsbPort() {
    for (PendingTransfer* t : pending_) delete t;
    for (PendingTransfer* t : spareTransfers_) delete t;
}

// Takes ownership of a finished record. The caller must have copied out what it still needs,
// because the record may be freed here or handed to the next transfer.
void UsbPort::keepForNext(PendingTransfer* t) {
    if (spareTransfers_.size() < kKeptTransfers)
        spareTransfers_.push_back(t);
    else
        delete t;
}

void UsbPort::plug(usb::Device* device) {
    // Fails the old device's outstanding transfers and drops its pipes before the new device takes
    // the port.
    if (device_) unplug();
    device_ = device;
    ++generation_;
    configurationValue_ = 0;
}

void UsbPort::unplug() {
    if (!device_) return;
    usb::Device* d = device_;
    // Cleared before detached() and the completions below, so a request sent from inside them is
    // refused by dispatch instead of reaching the departing device.
    device_ = nullptr;
    ++generation_;
    d->detached();
    std::vector<PendingTransfer*> left;
    // Taken out of the member first: a completion routine run by finish() may cancel or submit,
    // and must not change the list being walked.
    left.swap(pending_);
    for (PendingTransfer* t : left) {
        t->done = true;
        finish(t->irp, t->urb, USBD_STATUS_DEV_NOT_RESPONDING, STATUS_DEVICE_NOT_CONNECTED, false);
        delete t;
    }
    // Done last because a transfer that completes inside detached() may still mark its pipe halted
    // through its record.
    dropPipes();
}

// Destroys the pipe records, after which pipeOf no longer finds the handles given out for them.
void UsbPort::dropPipes() {
    pipes_.clear();
}

// The address includes the direction bit, so 0x81 and 0x01 are different endpoints. An endpoint
// without a configured pipe counts as not halted.
bool UsbPort::endpointHalted(uint8_t endpoint) const {
    for (auto& p : pipes_)
        if (p->info.EndpointAddress == endpoint) return p->halted;
    return false;
}

// Queues a failure for the next count transfers on the endpoint. Entries for one endpoint are used
// up in the order they were added.
void UsbPort::injectTransferFailure(uint8_t endpoint, USBD_STATUS usbd, NTSTATUS nt, int count) {
    injectedTransfers_.push_back({endpoint, usbd, nt, count});
}

// Replaces an earlier injection, including what was left of its count. Only controlUrb consumes
// it; pipe resets and selecting a real configuration call control() directly and pass it by.
void UsbPort::injectControlFailure(USBD_STATUS usbd, NTSTATUS nt, int count) {
    injectedControl_ = {0, usbd, nt, count};
}

void UsbPort::completeNow(IRP* irp, URB* urb, USBD_STATUS usbd, NTSTATUS nt) {
    // Statuses must be in place before IoCompleteRequest, since the driver may read, reuse or free
    // the URB and IRP from its completion routine.
    if (urb) urb->UrbHeader.Status = usbd;
    irp->IoStatus.Status = nt;
    IoCompleteRequest(irp, 0);
}

// Common end of every request. Inline mode completes the IRP before returning its final status;
// otherwise a dispatch-level task completes it later and the caller sees STATUS_PENDING. After
// this call neither irp nor urb may be touched.
NTSTATUS UsbPort::finish(IRP* irp, URB* urb, USBD_STATUS usbd, NTSTATUS nt, bool) {
    if (completion_ == Completion::Inline) {
        completeNow(irp, urb, usbd, nt);
        return nt;
    }
    // The statuses go in now, as the IRP stays the bus's until it completes:
    // the completion then keeps to one word, which its task holds without an
    // allocation.
    if (urb) urb->UrbHeader.Status = usbd;
    irp->IoStatus.Status = nt;
    Kernel::current().scheduler().spawn([irp] { IoCompleteRequest(irp, 0); },
                                        {"usb completion", sched::Level::Dispatch});
    return STATUS_PENDING;
}

// Runs one control request on the device and logs it with its outcome. Without a device it answers
// NoResponse and logs nothing.
usb::ControlResult UsbPort::control(const usb::SetupPacket& setup, std::span<const uint8_t> out) {
    usb::ControlResult r;
    if (!device_) {
        r.handshake = usb::Handshake::NoResponse;
        return r;
    }
    r = device_->control(setup, out);
    // More data than the setup packet allowed is an error, not a truncation: 20 bytes for a
    // wLength of 18 become Overrun, and controlUrb then reports 0 bytes.
    if (r.data.size() > setup.wLength) r.handshake = usb::Handshake::Overrun;
    // The OUT bytes are copied because the span refers to the caller's buffer, which the log
    // outlives.
    controls_.push_back({setup, std::vector<uint8_t>(out.begin(), out.end()), r.handshake});
    return r;
}

namespace {
// Stall, NoResponse and Overrun map to the halted class, top bits 11. Cancelled maps to
// 0x00010000, top bits 00, so USBD_HALTED is false and a cancelled transfer leaves its pipe
// usable; only the NT status shows it as a failure.
void mapHandshake(usb::Handshake h, USBD_STATUS* usbd, NTSTATUS* nt) {
    switch (h) {
        case usb::Handshake::Ack:
            *usbd = USBD_STATUS_SUCCESS;
            *nt = STATUS_SUCCESS;
            break;
        case usb::Handshake::Stall:
            *usbd = USBD_STATUS_STALL_PID;
            *nt = STATUS_UNSUCCESSFUL;
            break;
        case usb::Handshake::NoResponse:
            *usbd = USBD_STATUS_DEV_NOT_RESPONDING;
            *nt = STATUS_UNSUCCESSFUL;
            break;
        case usb::Handshake::Overrun:
            *usbd = USBD_STATUS_DATA_OVERRUN;
            *nt = STATUS_DATA_OVERRUN;
            break;
        case usb::Handshake::Cancelled:
            *usbd = USBD_STATUS_CANCELED;
            *nt = STATUS_CANCELLED;
            break;
    }
}
}  // namespace

// Sends a control request and completes its IRP. For IN requests inLength holds the buffer size on
// entry and the bytes copied on return; it is null when no data comes back.
NTSTATUS UsbPort::controlUrb(IRP* irp, URB* urb, const usb::SetupPacket& setup,
                             std::span<const uint8_t> out, void* inBuffer, ULONG* inLength) {
    // An injected failure is spent before the device sees the request, and it does not appear in
    // the control log.
    if (injectedControl_.count > 0) {
        --injectedControl_.count;
        if (inLength) *inLength = 0;
        return finish(irp, urb, injectedControl_.usbd, injectedControl_.nt, true);
    }
    usb::ControlResult r = control(setup, out);
    USBD_STATUS usbd = 0;
    NTSTATUS nt = 0;
    mapHandshake(r.handshake, &usbd, &nt);
    // The length lives inside the URB, so it has to be written before finish(), which may complete
    // the IRP.
    if (inLength) {
        if (r.handshake == usb::Handshake::Ack) {
            const size_t n = std::min<size_t>(r.data.size(), *inLength);
            if (n) std::memcpy(inBuffer, r.data.data(), n);
            *inLength = ULONG(n);
        } else {
            *inLength = 0;
        }
    }
    return finish(irp, urb, usbd, nt, true);
}

// Entry point for IRPs sent to the port. It checks the request and the device, then turns the URB
// into a setup packet or passes it to the handler for its function.
NTSTATUS UsbPort::dispatch(DEVICE_OBJECT*, IRP* irp) {
    IO_STACK_LOCATION* loc = IoGetCurrentIrpStackLocation(irp);
    URB* urb = static_cast<URB*>(loc->Parameters.Others.Argument1);
    if (loc->MajorFunction != IRP_MJ_INTERNAL_DEVICE_CONTROL ||
        loc->Parameters.DeviceIoControl.IoControlCode != IOCTL_INTERNAL_USB_SUBMIT_URB || !urb)
        return finish(irp, nullptr, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER, true);
    if (!device_)
        return finish(irp, urb, USBD_STATUS_DEV_NOT_RESPONDING, STATUS_DEVICE_NOT_CONNECTED, true);

    const USHORT fn = urb->UrbHeader.Function;
    switch (fn) {
        case URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE: {
            auto& r = urb->UrbControlDescriptorRequest;
            // 0x80 is a standard device-to-host request to the device. Type and index share
            // wValue: string descriptor 3 with index 2 gives 0x0302. wLength has 16 bits, so
            // longer buffers are clamped to 0xFFFF.
            usb::SetupPacket s{0x80, usb::kGetDescriptor, USHORT(r.DescriptorType << 8 | r.Index),
                               r.LanguageId,
                               USHORT(std::min<ULONG>(r.TransferBufferLength, 0xFFFF))};
            return controlUrb(irp, urb, s, {}, r.TransferBuffer, &r.TransferBufferLength);
        }
        case URB_FUNCTION_VENDOR_DEVICE:
        case URB_FUNCTION_VENDOR_INTERFACE:
        case URB_FUNCTION_VENDOR_ENDPOINT: {
            auto& r = urb->UrbControlVendorClassRequest;
            const bool in = (r.TransferFlags & USBD_TRANSFER_DIRECTION_IN) != 0;
            // The three vendor codes are consecutive, so 0x17, 0x18 and 0x19 give recipients 0, 1
            // and 2. A vendor read from the device has request type 0x80 | 0x40 | 0 = 0xC0; a
            // write to an endpoint has 0x42.
            const uint8_t recipient = uint8_t(fn - URB_FUNCTION_VENDOR_DEVICE);
            usb::SetupPacket s{
                uint8_t((in ? 0x80 : 0) | 0x40 | recipient | r.RequestTypeReservedBits), r.Request,
                r.Value, r.Index, USHORT(std::min<ULONG>(r.TransferBufferLength, 0xFFFF))};
            if (in) return controlUrb(irp, urb, s, {}, r.TransferBuffer, &r.TransferBufferLength);
            std::span<const uint8_t> out(static_cast<const uint8_t*>(r.TransferBuffer),
                                         r.TransferBuffer ? r.TransferBufferLength : 0);
            return controlUrb(irp, urb, s, out, nullptr, nullptr);
        }
        case URB_FUNCTION_SET_FEATURE_TO_DEVICE:
        case URB_FUNCTION_SET_FEATURE_TO_INTERFACE:
        case URB_FUNCTION_SET_FEATURE_TO_ENDPOINT:
        case URB_FUNCTION_CLEAR_FEATURE_TO_DEVICE:
        case URB_FUNCTION_CLEAR_FEATURE_TO_INTERFACE:
        case URB_FUNCTION_CLEAR_FEATURE_TO_ENDPOINT: {
            auto& r = urb->UrbControlFeatureRequest;
            // The set codes 0x0D to 0x0F lie below the clear codes 0x10 to 0x12, so one comparison
            // separates them. Clearing an endpoint feature gives 0x12 - 0x10 = recipient 2.
            const bool set = fn <= URB_FUNCTION_SET_FEATURE_TO_ENDPOINT;
            const uint8_t recipient = uint8_t(set ? fn - URB_FUNCTION_SET_FEATURE_TO_DEVICE
                                                  : fn - URB_FUNCTION_CLEAR_FEATURE_TO_DEVICE);
            usb::SetupPacket s{recipient, set ? usb::kSetFeature : usb::kClearFeature,
                               r.FeatureSelector, r.Index, 0};
            return controlUrb(irp, urb, s, {}, nullptr, nullptr);
        }
        case URB_FUNCTION_SELECT_CONFIGURATION:
            return selectConfiguration(irp, urb);
        case URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER:
            return transfer(irp, urb);
        // URB_FUNCTION_RESET_PIPE has the same value and arrives here too.
        case URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL:
        case URB_FUNCTION_ABORT_PIPE:
            return pipeRequest(irp, urb);
        default:
            return finish(irp, urb, USBD_STATUS_INVALID_URB_FUNCTION, STATUS_INVALID_PARAMETER,
                          true);
    }
}

// Checks the whole request against the descriptor, configures the device, and only then creates
// pipes, so a refused request hands out no handles.
NTSTATUS UsbPort::selectConfiguration(IRP* irp, URB* urb) {
    auto& sc = urb->UrbSelectConfiguration;
    // Handles of the previous configuration end here, even if this request fails later on.
    dropPipes();
    if (!sc.ConfigurationDescriptor) {
        usb::SetupPacket s{0x00, usb::kSetConfiguration, 0, 0, 0};
        configurationValue_ = 0;
        return controlUrb(irp, urb, s, {}, nullptr, nullptr);
    }
    std::span<const UCHAR> config(sc.ConfigurationDescriptor, sc.ConfigurationDescriptorLength);
    USB_CONFIGURATION_DESCRIPTOR cd;
    if (!UsbDecodeConfigurationDescriptor(config, &cd) ||
        sc.NumberOfInterfaces > ULONG(USBD_MAX_INTERFACES))
        return finish(irp, urb, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER, true);
    // Every interface asked for must be in the descriptor before anything is sent.
    std::vector<std::vector<USB_ENDPOINT_DESCRIPTOR>> eps(sc.NumberOfInterfaces);
    for (ULONG i = 0; i < sc.NumberOfInterfaces; ++i) {
        USBD_INTERFACE_INFORMATION& info = sc.Interface[i];
        USB_INTERFACE_DESCRIPTOR d;
        // Number and alternate setting must both match; the -1 arguments accept any class,
        // subclass and protocol.
        const LONG at = USBD_ParseConfigurationDescriptorEx(config, 0, info.InterfaceNumber,
                                                            info.AlternateSetting, -1, -1, -1, &d);
        if (at < 0 || !usbparse::endpointsOf(config, size_t(at), &d, &eps[i]))
            return finish(irp, urb, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER, true);
    }
    usb::ControlResult r =
        control({0x00, usb::kSetConfiguration, cd.bConfigurationValue, 0, 0}, {});
    // Stops at the first request not acknowledged, leaving that handshake in r for the error
    // mapping below.
    for (ULONG i = 0; r.handshake == usb::Handshake::Ack && i < sc.NumberOfInterfaces; ++i)
        if (sc.Interface[i].AlternateSetting != 0)
            r = control({0x01, usb::kSetInterface, sc.Interface[i].AlternateSetting,
                         sc.Interface[i].InterfaceNumber, 0},
                        {});
    if (r.handshake != usb::Handshake::Ack) {
        USBD_STATUS usbd = 0;
        NTSTATUS nt = 0;
        mapHandshake(r.handshake, &usbd, &nt);
        return finish(irp, urb, usbd, nt, true);
    }
    configurationValue_ = cd.bConfigurationValue;
    for (ULONG i = 0; i < sc.NumberOfInterfaces; ++i) {
        USBD_INTERFACE_INFORMATION& info = sc.Interface[i];
        info.InterfaceHandle = &info;
        info.NumberOfPipes = ULONG(eps[i].size());
        for (size_t j = 0; j < eps[i].size(); ++j) {
            const USB_ENDPOINT_DESCRIPTOR& ep = eps[i][j];
            USBD_PIPE_INFORMATION& p = info.Pipes[j];
            // Read from the driver's entry before it is overwritten: 0 becomes 4096, any other
            // value stays as the limit transfer() enforces.
            const ULONG maxTransfer =
                p.MaximumTransferSize ? p.MaximumTransferSize : USBD_DEFAULT_MAXIMUM_TRANSFER_SIZE;
            p.EndpointAddress = ep.bEndpointAddress;
            p.MaximumPacketSize = ep.wMaxPacketSize;
            p.Interval = ep.bInterval;
            // The low two bits of bmAttributes hold the transfer type: 2 is bulk, 3 is interrupt.
            p.PipeType = USBD_PIPE_TYPE(ep.bmAttributes & 3);
            p.MaximumTransferSize = maxTransfer;
            auto pipe = std::make_unique<Pipe>();
            // The bus keeps its own copy, so later changes to the URB do not affect transfer
            // checks. The handle exists only after allocation and is therefore set in both copies.
            pipe->info = p;
            p.PipeHandle = pipe.get();
            pipe->info.PipeHandle = pipe.get();
            pipes_.push_back(std::move(pipe));
        }
    }
    sc.ConfigurationHandle = &object_;
    return finish(irp, urb, USBD_STATUS_SUCCESS, STATUS_SUCCESS, true);
}

// Compares addresses without dereferencing the handle, so a null or unknown one simply yields
// null.
UsbPort::Pipe* UsbPort::pipeOf(USBD_PIPE_HANDLE handle) {
    for (auto& p : pipes_)
        if (p.get() == handle) return p.get();
    return nullptr;
}

NTSTATUS UsbPort::pipeRequest(IRP* irp, URB* urb) {
    Pipe* pipe = pipeOf(urb->UrbPipeRequest.PipeHandle);
    if (!pipe)
        return finish(irp, urb, USBD_STATUS_INVALID_PIPE_HANDLE, STATUS_INVALID_PARAMETER, true);
    if (urb->UrbHeader.Function == URB_FUNCTION_ABORT_PIPE) {
        // Collected first because cancelling can complete a transfer at once, and transferDone
        // then removes it from pending_ during the walk.
        std::vector<PendingTransfer*> mine;
        for (PendingTransfer* t : pending_)
            if (t->pipe == pipe) mine.push_back(t);
        // device_ is tested on each pass: a completion run from cancel may unplug the port, which
        // frees the remaining records.
        for (PendingTransfer* t : mine)
            if (device_) device_->cancel(*t);
        return finish(irp, urb, USBD_STATUS_SUCCESS, STATUS_SUCCESS, true);
    }
    // 0x02 addresses an endpoint; wIndex carries its address with the direction bit, such as 0x81.
    usb::SetupPacket s{0x02, usb::kClearFeature, usb::kFeatureEndpointHalt,
                       pipe->info.EndpointAddress, 0};
    usb::ControlResult r = control(s, {});
    USBD_STATUS usbd = 0;
    NTSTATUS nt = 0;
    mapHandshake(r.handshake, &usbd, &nt);
    // If the device does not acknowledge, the pipe stays halted and transfer() keeps refusing it.
    if (r.handshake == usb::Handshake::Ack) pipe->halted = false;
    return finish(irp, urb, usbd, nt, true);
}

namespace {
// The outcome a transfer reported from inside its own submit, kept by the
// submitting task.
struct SubmitWatch {
    // Only compared, not dereferenced, as the record may already be reused or freed.
    const void* transfer = nullptr;
    NTSTATUS result = STATUS_PENDING;
};
// Its address is the key; the value is not used.
constexpr char kSubmitWatchKey = 0;

SubmitWatch* submitWatch() {
    return static_cast<SubmitWatch*>(sched::Scheduler::taskPointer(&kSubmitWatchKey));
}
}  // namespace

// Validates a bulk or interrupt request, then hands a record to the device. The return value is
// STATUS_PENDING unless the transfer finished inside submit and finish() gave a final status.
NTSTATUS UsbPort::transfer(IRP* irp, URB* urb) {
    auto& r = urb->UrbBulkOrInterruptTransfer;
    Pipe* pipe = pipeOf(r.PipeHandle);
    if (!pipe ||
        (pipe->info.PipeType != UsbdPipeTypeBulk && pipe->info.PipeType != UsbdPipeTypeInterrupt))
        return finish(irp, urb, USBD_STATUS_INVALID_PIPE_HANDLE, STATUS_INVALID_PARAMETER, true);
    // With the default limit 4096 bytes pass and 4097 fail. A null buffer is accepted only for
    // length 0.
    if (r.TransferBufferLength > pipe->info.MaximumTransferSize ||
        (r.TransferBufferLength && !r.TransferBuffer))
        return finish(irp, urb, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER, true);
    const uint8_t ep = pipe->info.EndpointAddress;
    // Looked at before the halted mark, so an injected failure also applies to a pipe already
    // halted.
    for (auto it = injectedTransfers_.begin(); it != injectedTransfers_.end(); ++it)
        if (it->endpoint == ep && it->count > 0) {
            // Copied because the erase below destroys the entry.
            const Injected inj = *it;
            if (--it->count == 0) injectedTransfers_.erase(it);
            // An injected 0xC0000004 halts the pipe as a real stall would; 0x80000900 does not.
            if (USBD_HALTED(inj.usbd)) pipe->halted = true;
            r.TransferBufferLength = 0;
            return finish(irp, urb, inj.usbd, inj.nt, true);
        }
    if (pipe->halted) {
        r.TransferBufferLength = 0;
        return finish(irp, urb, USBD_STATUS_ENDPOINT_HALTED, STATUS_UNSUCCESSFUL, true);
    }
    const bool in = USB_ENDPOINT_DIRECTION_IN(ep);
    // A view of the driver's buffer, not a copy, so the buffer must stay valid until the IRP
    // completes.
    std::span<const uint8_t> out;
    if (!in)
        out = std::span<const uint8_t>(static_cast<const uint8_t*>(r.TransferBuffer),
                                       r.TransferBufferLength);
    PendingTransfer* t;
    if (spareTransfers_.empty()) {
        t = new PendingTransfer;
    } else {
        t = spareTransfers_.back();
        spareTransfers_.pop_back();
    }
    t->start(this, irp, urb, pipe, out, in ? r.TransferBufferLength : 0);
    // Must come before submit, since the device may complete the transfer inside that call and
    // transferDone removes it from this list.
    pending_.push_back(t);
    ++transfersSubmitted_;
    void*& watchSlot = sched::Scheduler::taskPointer(&kSubmitWatchKey);
    // Submits can nest: an inline completion routine may start another transfer in the same task.
    // The outer watch is put back afterwards.
    void* const outer = watchSlot;
    SubmitWatch watch{t, STATUS_PENDING};
    watchSlot = &watch;
    device_->submit(*t);
    // Looks the slot up again instead of relying on the earlier reference after submit. From here
    // on t must not be used, as it may be finished and recycled.
    sched::Scheduler::taskPointer(&kSubmitWatchKey) = outer;
    return watch.result;
}

// Receives the device's answer, settles length, statuses and halted mark, then recycles the record
// and completes the IRP.
void UsbPort::transferDone(PendingTransfer* t, usb::Handshake handshake,
                           std::span<const uint8_t> in) {
    if (t->done) {
        Kernel::current().fault("USB device completed a transfer twice");
        return;
    }
    t->done = true;
    // Removed before the IRP completes, so a cancel, abort or unplug from the completion routine
    // no longer finds it.
    pending_.erase(std::remove(pending_.begin(), pending_.end(), t), pending_.end());
    auto& r = t->urb->UrbBulkOrInterruptTransfer;
    USBD_STATUS usbd = 0;
    NTSTATUS nt = 0;
    // Checked before the copy to protect the driver's buffer: 65 bytes for a capacity of 64 copy
    // nothing, report length 0 and halt the pipe.
    if (handshake == usb::Handshake::Ack && t->isIn() && in.size() > t->inCapacity())
        handshake = usb::Handshake::Overrun;
    mapHandshake(handshake, &usbd, &nt);
    if (handshake == usb::Handshake::Ack) {
        if (t->isIn()) {
            if (!in.empty()) std::memcpy(r.TransferBuffer, in.data(), in.size());
            r.TransferBufferLength = ULONG(in.size());
            // With capacity 512 and 100 bytes received, the data and length 100 are still
            // delivered, but without the flag the status is an error. Its class is 10, so the pipe
            // is not halted.
            if (in.size() < t->inCapacity() && !(r.TransferFlags & USBD_SHORT_TRANSFER_OK)) {
                usbd = USBD_STATUS_ERROR_SHORT_TRANSFER;
                nt = STATUS_UNSUCCESSFUL;
            }
        }
    } else {
        r.TransferBufferLength = 0;
        if (USBD_HALTED(usbd)) t->pipe->halted = true;
    }
    // Copied out, and the watch compared, before the record is given up. An inline completion may
    // submit again and reuse this same record under its own watch.
    IRP* irp = t->irp;
    URB* urb = t->urb;
    SubmitWatch* watch = submitWatch();
    const bool watched = watch && watch->transfer == t;
    keepForNext(t);
    const NTSTATUS result = finish(irp, urb, usbd, nt, watched);
    if (watched) watch->result = result;
}

// Finds the transfer by its IRP and lets the device cancel it. An IRP with no pending transfer is
// left alone.
void UsbPort::cancel(DEVICE_OBJECT*, IRP* irp) {
    for (PendingTransfer* t : pending_)
        if (t->irp == irp) {
            if (device_) device_->cancel(*t);
            // Leaves the loop at once, because the cancel may have completed the transfer and
            // changed pending_.
            return;
        }
}

}  // namespace kern
