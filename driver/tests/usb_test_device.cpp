/*
 * Plays the device end of the bus for tests that decide themselves when a transfer ends. Control
 * requests are answered on the spot from the options and the refusal settings. Transfers are
 * sorted by endpoint: reads wait in queues of borrowed pointers until a test completes the oldest
 * or the bus cancels them, while writes are copied and then acknowledged or held. Two free
 * functions build the bytes a test feeds into the reads, laid out like the driver's own messages.
 */
#include "driver/tests/usb_test_device.h"

#include <algorithm>

#include "base/bytes.h"
#include "driver/usb/message.h"
#include "driver/usb/wire.h"

namespace usbtest {

using kern::usb::ControlResult;
using kern::usb::Handshake;

std::vector<uint8_t> TestDevice::configuration() const {
    bytes::Builder b;
    // The total length is left 0 here and patched in at offset 2 once the size is known.
    b.u8(9), b.u8(2), b.u16(0), b.u8(1), b.u8(1), b.u8(0), b.u8(0x80), b.u8(50);
    auto interface = [&](uint8_t alternate, bool pipes) {
        // The count has to match the endpoint descriptors that follow: 3 with the default options,
        // 0 for an alternate without pipes.
        const uint8_t count =
            pipes ? uint8_t((options_.bulkPair ? 2 : 0) + (options_.interruptEndpoint ? 1 : 0)) : 0;
        b.u8(9), b.u8(4), b.u8(0), b.u8(alternate), b.u8(count), b.u8(0xFF), b.u8(0), b.u8(0),
            b.u8(0);
        if (!pipes) return;
        if (options_.interruptEndpoint) b.u8(7), b.u8(5), b.u8(0x81), b.u8(3), b.u16(8), b.u8(10);
        if (options_.bulkPair) {
            b.u8(7), b.u8(5), b.u8(0x82), b.u8(2), b.u16(64), b.u8(0);
            b.u8(7), b.u8(5), b.u8(0x02), b.u8(2), b.u16(64), b.u8(0);
        }
    };
    // Alternate 0 then has no endpoints, so the driver reaches the pipes only by selecting
    // alternate 1.
    if (options_.pipesOnAlternateOne) {
        interface(0, false);
        interface(1, true);
    } else {
        interface(0, true);
    }
    // With the default options this is 9 + 9 + 7 + 14 = 39 bytes.
    b.patch16(2, static_cast<uint16_t>(b.size()));
    return b.take();
}

ControlResult TestDevice::control(const kern::usb::SetupPacket& s, std::span<const uint8_t>) {
    ControlResult r;
    const bool vendor = (s.bmRequestType & 0x60) == 0x40;
    if (vendor) {
        // Addresses from 0x7F92 up are still accepted, so a test can refuse the firmware load and
        // yet see the bridge put into reset.
        if (refusedVendorRequests.count(s.bRequest) ||
            (refuseMemoryWrites && s.bRequest == 0xA0 && s.wValue < 0x7F92))
            r.handshake = Handshake::Stall;
        return r;
    }
    // Other requests, such as selecting a configuration or an alternate, succeed without data.
    if (s.bRequest != kern::usb::kGetDescriptor) return r;
    const uint8_t type = static_cast<uint8_t>(s.wValue >> 8);
    bytes::Builder b;
    switch (type) {
        case kern::usb::kDescriptorDevice:
            b.u8(18), b.u8(1), b.u16(0x0110), b.u8(0xFF), b.u8(0), b.u8(0), b.u8(64);
            b.u16(options_.vendorId), b.u16(options_.productId), b.u16(0x0100);
            b.u8(0), b.u8(0), b.u8(0), b.u8(1);
            r.data = b.take();
            break;
        case kern::usb::kDescriptorConfiguration:
            r.data = configuration();
            break;
        case 0x41:
            if (!options_.residentRegion) {
                r.handshake = Handshake::Stall;
                break;
            }
            // Start address 256, then the size; with the 12 zero bytes this makes the 20 bytes
            // announced in the first one.
            b.u8(20), b.u8(0x41), b.u16(0x0100), b.u16(256), b.u16(options_.residentSize);
            b.zeros(12);
            r.data = b.take();
            break;
        case 0x42:
            r.data = options_.board;
            break;
        default:
            r.handshake = Handshake::Stall;
            break;
    }
    // A host may ask for only the first 9 bytes of the configuration to learn its total length, so
    // an answer never exceeds the length asked for.
    if (r.data.size() > s.wLength) r.data.resize(s.wLength);
    return r;
}

void TestDevice::submit(kern::usb::Transfer& t) {
    if (t.endpoint() == 0x82) {
        reads_.push_back(&t);
    } else if (t.endpoint() == 0x81) {
        interrupts_.push_back(&t);
    } else {
        // Recorded on submission, not on completion, so a held write already shows in written.
        written.emplace_back(t.outData().begin(), t.outData().end());
        if (holdWrites)
            heldWrites_.push_back(&t);
        else
            t.complete(Handshake::Ack);
    }
}

// A transfer found in none of the queues has already been completed and is left alone; completing
// it twice would be wrong.
void TestDevice::cancel(kern::usb::Transfer& t) {
    for (auto* list : {&reads_, &interrupts_, &heldWrites_}) {
        auto it = std::find(list->begin(), list->end(), &t);
        if (it != list->end()) {
            list->erase(it);
            t.complete(Handshake::Cancelled);
            return;
        }
    }
}

// The pointers are only dropped; no transfer is completed here.
void TestDevice::detached() {
    reads_.clear();
    interrupts_.clear();
    heldWrites_.clear();
}

namespace {
bool completeOldest(std::deque<kern::usb::Transfer*>& held, std::span<const uint8_t> bytes,
                    Handshake h) {
    if (held.empty()) return false;
    kern::usb::Transfer* t = held.front();
    // Taken out of the queue before completion, so a transfer submitted in response cannot be
    // confused with this one.
    held.pop_front();
    // Bytes are handed over only with an Ack; any other handshake completes the transfer without
    // data.
    t->complete(h, h == Handshake::Ack ? bytes : std::span<const uint8_t>{});
    return true;
}
}  // namespace

bool TestDevice::feed(std::span<const uint8_t> bytes, Handshake h) {
    return completeOldest(reads_, bytes, h);
}
bool TestDevice::interrupt(std::span<const uint8_t> bytes, Handshake h) {
    return completeOldest(interrupts_, bytes, h);
}
bool TestDevice::completeWrite(Handshake h) {
    return completeOldest(heldWrites_, {}, h);
}

std::vector<uint8_t> wireMessage(uint8_t kind, uint8_t ack, std::span<const uint8_t> payload,
                                 uint8_t sequence) {
    std::vector<uint8_t> wire(kWireHeaderSize + payload.size());
    USBBuildHeader(wire, sequence, kind, static_cast<uint16_t>(payload.size()));
    // The driver's builder writes acknowledgement 0; another one changes the checksum.
    wire[3] = ack;
    // The checksum covers the first 8 bytes, acknowledgement included, so it is computed again
    // after the change and stored low byte first.
    const uint16_t sum = USBHeaderChecksum(std::span<const uint8_t>(wire.data(), 8));
    wire[8] = static_cast<uint8_t>(sum);
    wire[9] = static_cast<uint8_t>(sum >> 8);
    std::copy(payload.begin(), payload.end(), wire.begin() + kWireHeaderSize);
    // A payload of 54 makes 64 bytes with the header, so 65 are sent; the message then ends in a
    // short packet.
    if (wire.size() % 64 == 0) wire.push_back(0);
    return wire;
}

std::vector<uint8_t> ltvPayload(uint16_t type, std::span<const uint16_t> words, int length) {
    bytes::Builder b;
    // The length counts the type word and the values but not itself: one value gives 2, in 6
    // bytes. An explicit length is written as given, even if it does not match the words.
    b.u16(static_cast<uint16_t>(length < 0 ? words.size() + 1 : size_t(length)));
    b.u16(type);
    for (uint16_t w : words) b.u16(w);
    return b.take();
}

}  // namespace usbtest
