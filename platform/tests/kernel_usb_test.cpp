/*
 * Drives the simulated USB bus from the driver's side: IRPs carrying URBs go down to a port whose
 * plugged-in device is scripted by the tests. The fixture reads the configuration descriptor,
 * selects interface 0 and keeps the pipe handles, so configure() has to succeed before read() or
 * write() has a pipe to use. A Message must stay alive until its completion, because the
 * completion routine writes into it. Tests let time pass with settle(), check what the Message
 * recorded, and in some cases look at the port's list of control requests once the run is over.
 * The last test hands malformed descriptor bytes straight to the parsers, with no bus at all.
 */
#include <cstring>
#include <deque>

#include "platform/kernel/usb.h"
#include "platform/kernel/usb_bus.h"
#include "platform/tests/kernel_fixture.h"

using namespace kern;
using kerntest::KernelFixture;

namespace {

// A small device: one configuration, interface 0 with bulk 0x82/0x02 and
// interrupt 0x81 (alternate 1 has only the bulk pair). Bulk IN transfers
// are held until the test feeds bytes; bulk OUT is taken at once.
class TestDevice : public usb::Device {
  public:
    // The lengths add up to the 48 in the header: 9 + 9 + 3 * 7 + 9. The parser does not look past
    // wTotalLength, so a descriptor added here needs that field raised as well.
    std::vector<uint8_t> config = {
        9, 2, 48,   0, 1,  1,    0,  0x80, 50,  // configuration, wTotalLength 48
        9, 4, 0,    0, 3,  0xFF, 0,  0,    0,   // interface 0 alt 0
        7, 5, 0x82, 2, 64, 0,    0,             // bulk in 2
        7, 5, 0x02, 2, 64, 0,    0,             // bulk out 2
        7, 5, 0x81, 3, 8,  0,    10,            // interrupt in 1
        9, 4, 0,    1, 0,  0xFF, 0,  0,    0,   // interface 0 alt 1, no endpoints
    };
    std::vector<std::vector<uint8_t>> written;
    // Transfers waiting for an answer, oldest first. The pointers are borrowed, and an entry is
    // unlinked before its transfer is completed.
    std::deque<usb::Transfer*> reads;
    bool answerOutInline = true;
    bool stallOut = false;
    bool detachedSeen = false;

    // Requests not matched here get a default result, which is how SET_CONFIGURATION and vendor
    // request 0xA0 succeed. Vendor request 0xEE is the one that stalls; the mask 0x60 picks the
    // type bits of bmRequestType, and 0x40 there means vendor.
    usb::ControlResult control(const usb::SetupPacket& s, std::span<const uint8_t>) override {
        usb::ControlResult r;
        // The high byte of wValue is the descriptor type. The reply is cut to wLength, so a
        // request for 9 bytes gets the bare header and a request for 64 gets the 48 bytes there
        // are.
        if (s.bRequest == usb::kGetDescriptor && (s.wValue >> 8) == usb::kDescriptorConfiguration)
            r.data.assign(config.begin(),
                          config.begin() + std::min<size_t>(config.size(), s.wLength));
        else if (s.bRequest == usb::kGetDescriptor && (s.wValue >> 8) == usb::kDescriptorDevice)
            r.data = {18,   1,    0x10, 0x01, 0,    0, 0, 64, 0x47,
                      0x05, 0x80, 0x00, 0x01, 0x01, 1, 2, 0,  1};
        else if ((s.bmRequestType & 0x60) == 0x40 && s.bRequest == 0xEE)
            r.handshake = usb::Handshake::Stall;
        return r;
    }
    void submit(usb::Transfer& t) override {
        if (t.isIn()) {
            reads.push_back(&t);
            return;
        }
        // The bytes are copied before complete(), since the buffer belongs to the sender and may
        // be reused as soon as the transfer has ended.
        written.emplace_back(t.outData().begin(), t.outData().end());
        // With answerOutInline cleared, an OUT transfer waits in reads like an IN transfer until
        // feed() or cancel() ends it.
        if (answerOutInline)
            t.complete(stallOut ? usb::Handshake::Stall : usb::Handshake::Ack);
        else
            reads.push_back(&t);
    }
    // Finds the transfer by address. One that is no longer queued is ignored, so a cancel arriving
    // after the answer does not complete it a second time.
    void cancel(usb::Transfer& t) override {
        for (auto it = reads.begin(); it != reads.end(); ++it)
            if (*it == &t) {
                // Unlink first, and leave the loop right after completing: the erase invalidates
                // the iterator, and a transfer submitted from within complete() would change the
                // queue too.
                reads.erase(it);
                t.complete(usb::Handshake::Cancelled);
                return;
            }
    }
    // Forgets the waiting transfers without completing them. Ending them is left to the bus, and
    // the unplug test checks that it happens.
    void detached() override {
        detachedSeen = true;
        reads.clear();
    }
    // Answers the oldest waiting transfer. At least one must be queued, so tests let a read settle
    // before they feed it.
    void feed(std::vector<uint8_t> bytes, usb::Handshake h = usb::Handshake::Ack) {
        usb::Transfer* t = reads.front();
        // Popped before complete(), so that a read resubmitted from the completion queues up
        // behind the others instead of being removed in its place.
        reads.pop_front();
        t->complete(h, bytes);
    }
};

// The driver's side: a message with its own IRP and URB, reused after each
// completion as the driver does.
struct Message {
    // Allocated by the first submit() and kept for later ones. The test frees it after the last
    // completion.
    PIRP irp = nullptr;
    URB urb{};
    uint8_t buffer[256] = {};
    // Counts over the whole life of the Message. submit() does not clear it, nor the status fields
    // below, so after a reuse they hold old results until the next completion.
    int completions = 0;
    KIRQL completionLevel = PASSIVE_LEVEL;
    NTSTATUS status = STATUS_PENDING;
    USBD_STATUS usbd = 0;
    bool completedInsideSubmit = false;
    bool submitting = false;
};

// Copies the outcome into the Message while the IRP and URB still hold it. The IRQL is taken here
// because it can only be observed from inside the routine.
NTSTATUS onComplete(PDEVICE_OBJECT, PIRP irp, PVOID context) {
    auto* m = static_cast<Message*>(context);
    ++m->completions;
    m->completionLevel = KeGetCurrentIrql();
    m->status = irp->IoStatus.Status;
    m->usbd = m->urb.UrbHeader.Status;
    // submitting is true only while IoCallDriver is on the stack, so this tells an inline
    // completion from a deferred one.
    m->completedInsideSubmit = m->submitting;
    // This status stops the I/O manager from processing the IRP any further. The IRP stays with
    // the test, which may then reuse or free it.
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// Sends the URB already built in m and returns what IoCallDriver returned. The final result is in
// the Message after the completion, so a Message must not be submitted again before then.
NTSTATUS submit(DEVICE_OBJECT* lower, Message& m) {
    if (!m.irp)
        m.irp = IoAllocateIrp(lower->StackSize, FALSE);
    else
        IoReuseIrp(m.irp, STATUS_SUCCESS);
    // The stack location is filled in on every pass, because IoReuseIrp resets the IRP to its
    // initial state.
    IO_STACK_LOCATION* next = IoGetNextIrpStackLocation(m.irp);
    next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    next->Parameters.DeviceIoControl.IoControlCode = IOCTL_INTERNAL_USB_SUBMIT_URB;
    next->Parameters.Others.Argument1 = &m.urb;
    // The three TRUE values ask for the routine on success, on error and on cancel, so each way a
    // transfer can end is recorded.
    IoSetCompletionRoutine(m.irp, onComplete, &m, TRUE, TRUE, TRUE);
    m.submitting = true;
    const NTSTATUS s = IoCallDriver(lower, m.irp);
    m.submitting = false;
    return s;
}

// Synchronous submit at passive level: build, send, wait.
NTSTATUS submitSync(DEVICE_OBJECT* lower, URB* urb) {
    // The event and the status block live on this stack and are written when the request
    // completes, so the function must not return while the request is pending.
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK iosb;
    // TRUE makes this an internal device control request. The I/O manager frees an IRP built this
    // way when it completes, so there is no IoFreeIrp here.
    PIRP irp = IoBuildDeviceIoControlRequest(IOCTL_INTERNAL_USB_SUBMIT_URB, lower, nullptr, 0,
                                             nullptr, 0, TRUE, &done, &iosb);
    // The builder has no parameter for the URB, so its address goes into the next stack location,
    // the one the lower driver will see as its own. That must be done before IoCallDriver.
    IoGetNextIrpStackLocation(irp)->Parameters.Others.Argument1 = urb;
    NTSTATUS s = IoCallDriver(lower, irp);
    // Only a pending request leaves its final status in iosb; otherwise the returned value is
    // already final.
    if (s == STATUS_PENDING) {
        KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
        s = iosb.Status;
    }
    return s;
}

struct UsbFixture : KernelFixture {
    UsbBus bus;
    // A reference obtained from bus, which therefore has to be declared first.
    UsbPort& port = bus.addPort();
    TestDevice device;
    USBD_PIPE_HANDLE bulkIn = nullptr, bulkOut = nullptr, interruptIn = nullptr;
    UsbFixture() { port.plug(&device); }
    DEVICE_OBJECT* lower() { return port.deviceObject(); }

    // Reads the configuration and selects interface 0 with the given alternate.
    NTSTATUS configure(LONG alternate, std::vector<uint8_t>* configOut) {
        // Reading takes two steps: the 9-byte header gives wTotalLength, then the whole
        // configuration is requested.
        URB urb{};
        uint8_t head[9];
        UsbBuildGetDescriptorRequest(&urb, sizeof(_URB_CONTROL_DESCRIPTOR_REQUEST),
                                     USB_CONFIGURATION_DESCRIPTOR_TYPE, 0, 0, head, sizeof head);
        NTSTATUS s = submitSync(lower(), &urb);
        if (!NT_SUCCESS(s)) return s;
        USB_CONFIGURATION_DESCRIPTOR cd;
        EXPECT_TRUE(UsbDecodeConfigurationDescriptor(head, &cd));
        // Asks for 16 bytes more than announced, 64 here. The device returns 48, and the resize
        // after the transfer trims the vector to the length the URB reports.
        configOut->resize(cd.wTotalLength + 16);
        UsbBuildGetDescriptorRequest(&urb, sizeof(_URB_CONTROL_DESCRIPTOR_REQUEST),
                                     USB_CONFIGURATION_DESCRIPTOR_TYPE, 0, 0, configOut->data(),
                                     ULONG(configOut->size()));
        s = submitSync(lower(), &urb);
        configOut->resize(urb.UrbControlDescriptorRequest.TransferBufferLength);
        // The result is the byte offset of the matching interface descriptor: 9 for alternate 0
        // and 39 for alternate 1. The -1 arguments match any class, subclass and protocol.
        const LONG at =
            USBD_ParseConfigurationDescriptorEx(*configOut, 0, 0, alternate, -1, -1, -1, nullptr);
        if (at < 0) return STATUS_PIPE_NOT_AVAILABLE;
        // The entry with offset -1 ends the list.
        USBD_INTERFACE_LIST_ENTRY list[2] = {{at, nullptr}, {-1, nullptr}};
        URB* select = USBD_CreateConfigurationRequestEx(*configOut, list);
        if (!select) return STATUS_INSUFFICIENT_RESOURCES;
        // Set between building the request and sending it, so that the limit is part of the
        // selection. The 5000-byte write in the vendor request test is refused because of this
        // 4096.
        for (ULONG i = 0; i < list[0].Interface->NumberOfPipes; ++i)
            list[0].Interface->Pipes[i].MaximumTransferSize = 4096;
        s = submitSync(lower(), select);
        // The handles are filled in by the selection. Alternate 1 has no pipes, so after selecting
        // it the three members keep the values of an earlier call.
        for (ULONG i = 0; i < list[0].Interface->NumberOfPipes; ++i) {
            const USBD_PIPE_INFORMATION& p = list[0].Interface->Pipes[i];
            if (p.PipeType == UsbdPipeTypeBulk && p.EndpointAddress == 0x82) bulkIn = p.PipeHandle;
            if (p.PipeType == UsbdPipeTypeBulk && p.EndpointAddress == 0x02) bulkOut = p.PipeHandle;
            if (p.PipeType == UsbdPipeTypeInterrupt) interruptIn = p.PipeHandle;
        }
        // Interface points into this allocation, so the handles have to be copied out before it is
        // freed.
        ExFreePool(select);
        return s;
    }
    // Starts a bulk read and drops the submit status; callers look at m after settle(). length
    // must fit the 256 bytes of m.buffer.
    void read(Message& m, ULONG length,
              ULONG flags = USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK) {
        UsbBuildInterruptOrBulkTransferRequest(&m.urb, sizeof(_URB_BULK_OR_INTERRUPT_TRANSFER),
                                               bulkIn, m.buffer, length, flags);
        submit(lower(), m);
    }
    void write(Message& m, std::vector<uint8_t> bytes) {
        // The URB refers to the data by address, so the bytes move into the Message, which
        // outlives the vector passed in. At most 256 fit.
        std::memcpy(m.buffer, bytes.data(), bytes.size());
        UsbBuildInterruptOrBulkTransferRequest(&m.urb, sizeof(_URB_BULK_OR_INTERRUPT_TRANSFER),
                                               bulkOut, m.buffer, ULONG(bytes.size()),
                                               USBD_TRANSFER_DIRECTION_OUT);
        submit(lower(), m);
    }
    // Sleeps one simulated millisecond so that deferred completions and other waiting tasks run
    // before the next check.
    void settle() { sched::Scheduler::sleep(sched::ms(1)); }
};

TEST(UsbBus, SelectConfigurationFindsThePipesOfTheAlternateSetting) {
    UsbFixture f;
    f.run([&] {
        std::vector<uint8_t> config;
        ASSERT_EQ(f.configure(0, &config), STATUS_SUCCESS);
        EXPECT_NE(f.bulkIn, nullptr);
        EXPECT_NE(f.bulkOut, nullptr);
        EXPECT_NE(f.interruptIn, nullptr);
        ASSERT_EQ(f.configure(1, &config), STATUS_SUCCESS);
    });
    // SET_CONFIGURATION both times; SET_INTERFACE only for alternate 1.
    std::vector<std::pair<uint8_t, uint16_t>> sent;
    // Descriptor reads are filtered out, since configure() sends two of its own on each call and
    // they say nothing about the selection.
    for (auto& c : f.port.controls())
        if (c.setup.bRequest != usb::kGetDescriptor)
            sent.push_back({c.setup.bRequest, c.setup.wValue});
    const std::vector<std::pair<uint8_t, uint16_t>> expected = {
        {usb::kSetConfiguration, 1}, {usb::kSetConfiguration, 1}, {usb::kSetInterface, 1}};
    EXPECT_EQ(sent, expected);
}

TEST(UsbBus, CompletionRunsOnceAtDispatchLevelInsideOrAfterTheSubmit) {
    // The result must be the same in both modes; only the moment differs. Inline completes before
    // submit() returns, Deferred during the settle() that follows.
    for (auto mode : {UsbPort::Completion::Inline, UsbPort::Completion::Deferred}) {
        UsbFixture f;
        f.port.setCompletion(mode);
        Message m;
        f.run([&] {
            std::vector<uint8_t> config;
            ASSERT_EQ(f.configure(0, &config), STATUS_SUCCESS);
            f.write(m, {1, 2, 3});
            f.settle();
            EXPECT_EQ(m.completions, 1);
            EXPECT_EQ(m.completionLevel, DISPATCH_LEVEL);
            EXPECT_EQ(m.status, STATUS_SUCCESS);
            EXPECT_EQ(m.completedInsideSubmit, mode == UsbPort::Completion::Inline);
            EXPECT_EQ(m.urb.UrbBulkOrInterruptTransfer.TransferBufferLength, 3u);
            IoFreeIrp(m.irp);
        });
        EXPECT_TRUE(f.faults.empty());
    }
}

TEST(UsbBus, ShortTransferRuleForBulkReads) {
    // In the second case a short read without the flag is an error, yet 3 of the 64 bytes are
    // still reported and stored. The third fills the buffer exactly, so it succeeds without the
    // flag.
    struct Case {
        ULONG flags;
        std::vector<uint8_t> bytes;
        USBD_STATUS usbd;
        ULONG length;
    } cases[] = {
        {USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK, {9, 8, 7}, USBD_STATUS_SUCCESS, 3},
        {USBD_TRANSFER_DIRECTION_IN, {9, 8, 7}, USBD_STATUS_ERROR_SHORT_TRANSFER, 3},
        {USBD_TRANSFER_DIRECTION_IN, std::vector<uint8_t>(64, 1), USBD_STATUS_SUCCESS, 64},
    };
    for (const Case& c : cases) {
        UsbFixture f;
        Message m;
        f.run([&] {
            std::vector<uint8_t> config;
            ASSERT_EQ(f.configure(0, &config), STATUS_SUCCESS);
            f.read(m, 64, c.flags);
            f.settle();
            // The device has the read but no bytes for it yet, so nothing may have completed.
            EXPECT_EQ(m.completions, 0);
            f.device.feed(c.bytes);
            f.settle();
            EXPECT_EQ(m.usbd, c.usbd);
            // A short transfer is an error of the kind that leaves the endpoint running, so no
            // pipe reset is needed after it.
            EXPECT_FALSE(USBD_HALTED(m.usbd));
            EXPECT_EQ(m.urb.UrbBulkOrInterruptTransfer.TransferBufferLength, c.length);
            EXPECT_EQ(m.buffer[0], c.bytes[0]);
            IoFreeIrp(m.irp);
        });
    }
}

TEST(UsbBus, StallHaltsTheEndpointUntilThePipeIsReset) {
    UsbFixture f;
    Message m;
    f.run([&] {
        std::vector<uint8_t> config;
        ASSERT_EQ(f.configure(0, &config), STATUS_SUCCESS);
        f.device.stallOut = true;
        f.write(m, {1});
        f.settle();
        EXPECT_EQ(m.usbd, USBD_STATUS_STALL_PID);
        EXPECT_TRUE(USBD_HALTED(m.usbd));
        // The device would accept data again from here on, so the next failure can only come from
        // the halt remembered on the host side.
        f.device.stallOut = false;
        f.write(m, {2});
        f.settle();
        EXPECT_EQ(m.usbd, USBD_STATUS_ENDPOINT_HALTED);
        EXPECT_EQ(f.device.written.size(), 1u);  // never reached the device
        URB reset{};
        // The reset has to clear the halt on both sides: the write after it succeeds, and the
        // checks after the run find the request sent to the device.
        UsbBuildPipeRequest(&reset, URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL, f.bulkOut);
        EXPECT_EQ(submitSync(f.lower(), &reset), STATUS_SUCCESS);
        f.write(m, {3});
        f.settle();
        EXPECT_EQ(m.usbd, USBD_STATUS_SUCCESS);
        IoFreeIrp(m.irp);
    });
    // CLEAR_FEATURE is the last control request, since bulk writes do not appear in this list.
    // Request type 0x02 addresses an endpoint, and wIndex carries the endpoint address, 0x02 for
    // bulk OUT.
    const auto& last = f.port.controls().back();
    EXPECT_EQ(last.setup.bRequest, usb::kClearFeature);
    EXPECT_EQ(last.setup.bmRequestType, 0x02);
    EXPECT_EQ(last.setup.wIndex, 0x02);
}

TEST(UsbBus, InjectedFailuresOfBothErrorClasses) {
    UsbFixture f;
    Message m;
    f.run([&] {
        std::vector<uint8_t> config;
        ASSERT_EQ(f.configure(0, &config), STATUS_SUCCESS);
        // First class: the transfer fails but the endpoint keeps running, so the next read can be
        // sent without a reset.
        f.port.injectTransferFailure(0x82, USBD_STATUS_NO_MEMORY, STATUS_INSUFFICIENT_RESOURCES);
        f.read(m, 64);
        f.settle();
        EXPECT_EQ(m.usbd, USBD_STATUS_NO_MEMORY);
        EXPECT_TRUE(USBD_ERROR(m.usbd));
        EXPECT_FALSE(USBD_HALTED(m.usbd));
        EXPECT_FALSE(f.port.endpointHalted(0x82));
        // Second class: a CRC error also halts the endpoint, which both the status macro and the
        // port must show.
        f.port.injectTransferFailure(0x82, USBD_STATUS_CRC, STATUS_UNSUCCESSFUL);
        f.read(m, 64);
        f.settle();
        EXPECT_TRUE(USBD_HALTED(m.usbd));
        EXPECT_TRUE(f.port.endpointHalted(0x82));
        IoFreeIrp(m.irp);
    });
}

TEST(UsbBus, CancelEndsAPendingReadOnceAndIsIdempotent) {
    UsbFixture f;
    Message m;
    f.run([&] {
        std::vector<uint8_t> config;
        ASSERT_EQ(f.configure(0, &config), STATUS_SUCCESS);
        f.read(m, 64);
        f.settle();
        // TRUE means that the IRP was still pending and a cancel was started. The completion
        // counts as done only after the settle() below.
        EXPECT_TRUE(IoCancelIrp(m.irp));
        IoCancelIrp(m.irp);  // a second cancel before the completion changes nothing
        f.settle();
        EXPECT_EQ(m.completions, 1);
        EXPECT_EQ(m.status, STATUS_CANCELLED);
        EXPECT_EQ(m.usbd, USBD_STATUS_CANCELED);
        EXPECT_FALSE(IoCancelIrp(m.irp));  // already done
        // Allowed only now that the completion has run, as the bus no longer uses the IRP.
        IoFreeIrp(m.irp);
    });
    EXPECT_TRUE(f.faults.empty());
}

TEST(UsbBus, UnplugDuringATransferFailsItAsNotResponding) {
    UsbFixture f;
    Message reading, later;
    f.run([&] {
        std::vector<uint8_t> config;
        ASSERT_EQ(f.configure(0, &config), STATUS_SUCCESS);
        f.read(reading, 64);
        f.settle();
        f.port.unplug();
        f.settle();
        EXPECT_TRUE(f.device.detachedSeen);
        EXPECT_EQ(reading.completions, 1);
        EXPECT_EQ(reading.usbd, USBD_STATUS_DEV_NOT_RESPONDING);
        EXPECT_EQ(reading.status, STATUS_DEVICE_NOT_CONNECTED);
        // The pipe handle comes from before the unplug. A write on it must still complete with an
        // error, or a driver waiting for it would hang.
        f.write(later, {1});
        f.settle();
        EXPECT_EQ(later.usbd, USBD_STATUS_DEV_NOT_RESPONDING);
        IoFreeIrp(reading.irp);
        IoFreeIrp(later.irp);
    });
    // Both the interrupted read and the late write must have been taken off the port's count.
    EXPECT_EQ(f.port.transfersOutstanding(), 0u);
}

TEST(UsbBus, VendorRequestStallAndTransferLimit) {
    UsbFixture f;
    f.run([&] {
        std::vector<uint8_t> config;
        ASSERT_EQ(f.configure(0, &config), STATUS_SUCCESS);
        URB urb{};
        uint8_t data[4] = {1, 2, 3, 4};
        UsbBuildVendorRequest(&urb, URB_FUNCTION_VENDOR_DEVICE,
                              sizeof(_URB_CONTROL_VENDOR_OR_CLASS_REQUEST), 0, 0, 0xA0, 0x7F92, 0,
                              data, 1);
        EXPECT_EQ(submitSync(f.lower(), &urb), STATUS_SUCCESS);
        UsbBuildVendorRequest(&urb, URB_FUNCTION_VENDOR_DEVICE,
                              sizeof(_URB_CONTROL_VENDOR_OR_CLASS_REQUEST), 0, 0, 0xEE, 0, 0,
                              nullptr, 0);
        // The IRP status is only a general failure; the stall itself is visible in the URB status.
        EXPECT_EQ(submitSync(f.lower(), &urb), STATUS_UNSUCCESSFUL);
        EXPECT_EQ(urb.UrbHeader.Status, USBD_STATUS_STALL_PID);
        // 5000 bytes exceed the 4096 set in configure(), so the request is refused as an invalid
        // parameter.
        std::vector<uint8_t> big(5000);
        UsbBuildInterruptOrBulkTransferRequest(&urb, sizeof(_URB_BULK_OR_INTERRUPT_TRANSFER),
                                               f.bulkOut, big.data(), ULONG(big.size()), 0);
        EXPECT_EQ(submitSync(f.lower(), &urb), STATUS_INVALID_PARAMETER);
        EXPECT_EQ(urb.UrbHeader.Status, USBD_STATUS_INVALID_PARAMETER);
    });
    // The stalled 0xEE request is the last entry and 0xA0 the one before it. The oversized bulk
    // write adds no entry.
    const auto& vendor = f.port.controls()[f.port.controls().size() - 2];
    EXPECT_EQ(vendor.setup.bmRequestType, 0x40);
    EXPECT_EQ(vendor.setup.wValue, 0x7F92);
    // data has four bytes, but the request gave a length of 1, so just the first is sent.
    EXPECT_EQ(vendor.dataOut, std::vector<uint8_t>{1});
}

TEST(UsbDescriptors, HostileLengthsNeverReadPastTheBytes) {
    // expected is the offset of the interface descriptor, or -1 if none is found. In the first
    // case the walk is bounded by the 18 bytes present, not the 200 announced; in the fourth, a
    // total of 12 leaves 3 of the interface's 9 bytes.
    struct Case {
        std::vector<uint8_t> bytes;
        LONG expected;
    } cases[] = {
        {{9, 2, 200, 0, 1, 1, 0, 0, 0, 9, 4, 0, 0, 0, 0, 0, 0, 0},
         9},  // total longer than the bytes
        {{9, 2, 18, 0, 1, 1, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0},
         -1},  // zero length stops the walk
        {{9, 2, 18, 0, 1, 1, 0, 0, 0, 200, 4, 0, 0, 0, 0, 0, 0, 0}, -1},  // overlong descriptor
        {{9, 2, 12, 0, 1, 1, 0, 0, 0, 9, 4, 0, 0, 0, 0, 0, 0, 0}, -1},    // cut by wTotalLength
        {{9, 3, 18, 0}, -1},                                              // not a configuration
    };
    for (const Case& c : cases)
        EXPECT_EQ(USBD_ParseConfigurationDescriptorEx(c.bytes, 0, 0, -1, -1, -1, -1, nullptr),
                  c.expected);
    WCHAR text[4];
    const std::vector<uint8_t> str = {40, 3, 'A', 0, 'B', 0};  // bLength beyond the bytes
    // Of the 40 bytes announced 6 are present. Less the 2-byte header that leaves 4, which is two
    // characters.
    EXPECT_EQ(UsbDecodeStringDescriptor(str, text, 4), 2);
    EXPECT_EQ(text[1], u'B');
    USB_DEVICE_DESCRIPTOR dd;
    // 3 bytes cannot hold the 18 of a device descriptor, so decoding has to fail.
    EXPECT_FALSE(UsbDecodeDeviceDescriptor(std::vector<uint8_t>{18, 1, 0}, &dd));
}

}  // namespace
