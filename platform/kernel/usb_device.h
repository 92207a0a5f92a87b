// The wire-side contract between the USB bus stand-in and a device plugged
// into one of its ports (the simulated RQ630, or a test device).
//
// The device speaks USB, not USBD: it answers setup packets and bulk or
// interrupt transfers with the handshake the wire would carry. The bus turns
// URBs into these calls (select-configuration into SET_CONFIGURATION and
// SET_INTERFACE, pipe reset into CLEAR_FEATURE(ENDPOINT_HALT), interface
// features into SET_FEATURE to the interface) and handshakes into USBD and NT
// statuses.
//
// Rules the device may rely on and must keep:
// - Every call comes from a task of the machine's scheduler, at passive or
//   dispatch level; the device never blocks in a call (it uses sched::Timer
//   for anything that takes time).
// - control() is answered at once.
// - Each Transfer handed to submit() is completed exactly once by calling
//   complete(), inside submit() or later; on cancel() a transfer not yet
//   completed is completed with Handshake::Cancelled (it may be completed
//   inside cancel()). The Transfer stays valid until it is completed.
// - An IN transfer never receives more than its capacity: more data than
//   that is Handshake::Overrun. A short IN transfer is normal (short-OK).
// - After unplug the bus completes what is outstanding itself and ignores
//   anything the device completes later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kern::usb {

// What the wire answered.
enum class Handshake {
    Ack,         // data or status stage completed
    Stall,       // the endpoint is halted or the request is not supported
    NoResponse,  // the device did not answer (time-out on the wire)
    Overrun,     // the device sent more than the transfer can hold
    Cancelled,   // the host cancelled the transfer before it completed
};

struct SetupPacket {
    uint8_t bmRequestType =
        0;  // bit 7: device to host; bits 6..5: 0 standard, 2 vendor; 4..0 recipient
    uint8_t bRequest = 0;
    uint16_t wValue = 0;
    uint16_t wIndex = 0;
    uint16_t wLength = 0;
};

struct ControlResult {
    Handshake handshake = Handshake::Ack;
    std::vector<uint8_t> data;  // IN data stage, at most wLength bytes
};

// A bulk or interrupt transfer in flight. Owned by the bus.
class Transfer {
  public:
    virtual ~Transfer() = default;
    uint8_t endpoint() const { return endpoint_; }  // bit 7 set for IN
    bool isIn() const { return (endpoint_ & 0x80) != 0; }
    std::span<const uint8_t> outData() const { return out_; }  // OUT transfers
    size_t inCapacity() const { return capacity_; }            // IN transfers
    // Called once by the device: the handshake and, for IN, the bytes sent.
    virtual void complete(Handshake handshake, std::span<const uint8_t> inData = {}) = 0;

  protected:
    uint8_t endpoint_ = 0;
    std::span<const uint8_t> out_;
    size_t capacity_ = 0;
};

class Device {
  public:
    virtual ~Device() = default;
    virtual ControlResult control(const SetupPacket& setup, std::span<const uint8_t> dataOut) = 0;
    virtual void submit(Transfer& transfer) = 0;
    virtual void cancel(Transfer& transfer) = 0;
    // The port lost the device (unplugged): drop every reference to transfers.
    virtual void detached() {}
};

// Standard request codes the bus uses (USB 1.1 chapter 9 values).
inline constexpr uint8_t kGetStatus = 0x00;
inline constexpr uint8_t kClearFeature = 0x01;
inline constexpr uint8_t kSetFeature = 0x03;
inline constexpr uint8_t kGetDescriptor = 0x06;
inline constexpr uint8_t kSetConfiguration = 0x09;
inline constexpr uint8_t kSetInterface = 0x0B;
inline constexpr uint16_t kFeatureEndpointHalt = 0;
inline constexpr uint8_t kDescriptorDevice = 1;
inline constexpr uint8_t kDescriptorConfiguration = 2;
inline constexpr uint8_t kDescriptorString = 3;
inline constexpr uint8_t kDescriptorInterface = 4;
inline constexpr uint8_t kDescriptorEndpoint = 5;

}  // namespace kern::usb
