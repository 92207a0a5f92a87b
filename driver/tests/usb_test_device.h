// A scriptable bridge for tests that need to say exactly what the adapter
// sends: descriptors from options, every control request accepted (or
// refused by request code), bulk OUT writes recorded and completed at once
// (or held), bulk IN and interrupt reads held until the test feeds them.
#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <span>
#include <vector>

#include "platform/kernel/usb_device.h"

namespace usbtest {

struct TestDeviceOptions {
    uint16_t vendorId = 0xE2A7;
    uint16_t productId = 0x0082;
    bool bulkPair = true;
    bool interruptEndpoint = true;
    bool pipesOnAlternateOne = false;
    bool residentRegion = true;
    uint16_t residentSize = 512;
    std::vector<uint8_t> board = {2, 0};  // board descriptor: byte count, records
};

class TestDevice : public kern::usb::Device {
  public:
    explicit TestDevice(TestDeviceOptions options = {}) : options_(std::move(options)) {}

    kern::usb::ControlResult control(const kern::usb::SetupPacket& s,
                                     std::span<const uint8_t> out) override;
    void submit(kern::usb::Transfer& t) override;
    void cancel(kern::usb::Transfer& t) override;
    void detached() override;

    // Completes the oldest held bulk read with these bytes.
    bool feed(std::span<const uint8_t> bytes, kern::usb::Handshake h = kern::usb::Handshake::Ack);
    // Completes the oldest held interrupt read.
    bool interrupt(std::span<const uint8_t> bytes,
                   kern::usb::Handshake h = kern::usb::Handshake::Ack);
    // Completes the oldest held write.
    bool completeWrite(kern::usb::Handshake h = kern::usb::Handshake::Ack);
    size_t readsHeld() const { return reads_.size(); }
    size_t interruptsHeld() const { return interrupts_.size(); }
    size_t writesHeld() const { return heldWrites_.size(); }

    std::vector<std::vector<uint8_t>> written;  // bulk OUT, in order
    bool holdWrites = false;
    std::set<uint8_t> refusedVendorRequests;
    bool refuseMemoryWrites = false;  // 0xA0 below the reset register stalls

  private:
    std::vector<uint8_t> configuration() const;
    TestDeviceOptions options_;
    std::deque<kern::usb::Transfer*> reads_;
    std::deque<kern::usb::Transfer*> interrupts_;
    std::deque<kern::usb::Transfer*> heldWrites_;
};

// A wire message as the bridge sends it: header, payload, and the padding
// byte at a multiple of 64.
std::vector<uint8_t> wireMessage(uint8_t kind, uint8_t ack, std::span<const uint8_t> payload,
                                 uint8_t sequence = 0);
// An LTV payload {length, type, words}; length defaults to the words' count + 1.
std::vector<uint8_t> ltvPayload(uint16_t type, std::span<const uint16_t> words, int length = -1);

}  // namespace usbtest
