// The machine's USB bus: ports with a device object each, to which the
// driver sends its URBs (usb.h); the bus turns them into setup packets and
// transfers for the device plugged into the port (usb_device.h) and its
// handshakes back into USBD and NT statuses.
//
// Knobs for tests: completion inside the submit or from a later task;
// a status injected for the next transfers of an endpoint; unplug at any
// moment. The bus records every control request it sent, in order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/usb.h"
#include "platform/kernel/usb_device.h"

namespace kern {

class UsbPort;

class UsbBus {
  public:
    UsbBus();
    ~UsbBus();
    UsbBus(const UsbBus&) = delete;
    UsbBus& operator=(const UsbBus&) = delete;

    // A new, empty port.
    UsbPort& addPort();
    size_t portCount() const { return ports_.size(); }
    UsbPort& port(size_t i) { return *ports_.at(i); }

  private:
    std::vector<std::unique_ptr<UsbPort>> ports_;
};

class UsbPort : private DEVICE_OBJECT::Handler {
  public:
    explicit UsbPort(int number);
    ~UsbPort() override;

    int number() const { return number_; }
    // The device object IRPs are sent to (the adapter's next-lower device).
    DEVICE_OBJECT* deviceObject() { return &object_; }

    // Plugs a device in (the caller keeps it alive until it is unplugged).
    void plug(usb::Device* device);
    // Unplugs it: outstanding transfers fail as "not responding", pipes go.
    void unplug();
    bool plugged() const { return device_ != nullptr; }

    enum class Completion { Deferred, Inline };
    // Deferred (default): an IRP whose outcome is known at submit completes
    // from a dispatch task soon after; Inline: inside IoCallDriver.
    void setCompletion(Completion c) { completion_ = c; }

    // The next `count` transfers on the endpoint (address with direction bit)
    // fail with these statuses before they reach the device.
    void injectTransferFailure(uint8_t endpoint, USBD_STATUS usbd, NTSTATUS nt, int count = 1);
    // The next `count` control requests fail (the device is not asked).
    void injectControlFailure(USBD_STATUS usbd, NTSTATUS nt, int count = 1);

    struct ControlRecord {
        usb::SetupPacket setup;
        std::vector<uint8_t> dataOut;
        usb::Handshake handshake = usb::Handshake::Ack;
    };
    const std::vector<ControlRecord>& controls() const { return controls_; }
    uint64_t transfersSubmitted() const { return transfersSubmitted_; }
    size_t transfersOutstanding() const { return pending_.size(); }
    bool endpointHalted(uint8_t endpoint) const;

  private:
    struct Pipe;
    struct PendingTransfer;
    NTSTATUS dispatch(DEVICE_OBJECT* device, IRP* irp) override;
    void cancel(DEVICE_OBJECT* device, IRP* irp) override;

    // Records the outcome in the URB and IRP and completes the IRP, here or
    // from a later task as the completion knob says.
    NTSTATUS finish(IRP* irp, URB* urb, USBD_STATUS usbd, NTSTATUS nt, bool inSubmit);
    void completeNow(IRP* irp, URB* urb, USBD_STATUS usbd, NTSTATUS nt);
    usb::ControlResult control(const usb::SetupPacket& setup, std::span<const uint8_t> out);
    NTSTATUS controlUrb(IRP* irp, URB* urb, const usb::SetupPacket& setup,
                        std::span<const uint8_t> out, void* inBuffer, ULONG* inLength);
    NTSTATUS selectConfiguration(IRP* irp, URB* urb);
    NTSTATUS transfer(IRP* irp, URB* urb);
    NTSTATUS pipeRequest(IRP* irp, URB* urb);
    Pipe* pipeOf(USBD_PIPE_HANDLE handle);
    void transferDone(PendingTransfer* t, usb::Handshake handshake, std::span<const uint8_t> in);
    void dropPipes();

    int number_;
    DEVICE_OBJECT object_;
    std::string name_;
    usb::Device* device_ = nullptr;
    uint64_t generation_ = 0;  // changes at every plug and unplug
    Completion completion_ = Completion::Deferred;
    std::vector<std::unique_ptr<Pipe>> pipes_;
    std::vector<PendingTransfer*> pending_;         // a few at most: erased from in place
    std::vector<PendingTransfer*> spareTransfers_;  // finished, kept for the next
    void keepForNext(PendingTransfer* t);
    struct Injected {
        uint8_t endpoint;
        USBD_STATUS usbd;
        NTSTATUS nt;
        int count;
    };
    std::vector<Injected> injectedTransfers_;
    Injected injectedControl_{0, 0, 0, 0};
    std::vector<ControlRecord> controls_;
    uint64_t transfersSubmitted_ = 0;
    uint8_t configurationValue_ = 0;
};

}  // namespace kern
