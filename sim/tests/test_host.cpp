/*
 * Plays the USB host to a simulated adapter: control requests load and start the bridge, then bulk
 * and interrupt transfers carry messages. The transfers stay owned in one list while the device
 * works on them, and their end comes back through complete(), which runs the callback given at
 * creation. A good read is parsed, kept in the received list and replaced by a new one, until the
 * device retires the reads. With the last one retired, an interrupt transfer waits for the wake
 * that posts reads again. The waiting calls run the scheduler until a record of the wanted type
 * can be taken from that list.
 */
#include "sim/tests/test_host.h"

#include <algorithm>

#include "base/bytes.h"

namespace sim::test {

using kern::usb::Handshake;

HostTransfer::HostTransfer(uint8_t ep, std::vector<uint8_t> out, size_t capacity,
                           std::function<void(HostTransfer&)> done)
    : bytes_(std::move(out)), onDone_(std::move(done)) {
    endpoint_ = ep;
    // Set from the member and not from the parameter, which the initializer list has already moved
    // from.
    out_ = bytes_;
    capacity_ = capacity;
}

// The result is stored before the callback runs, because the callbacks read handshake and in from
// the transfer they are handed. Bulk-out transfers have no callback, hence the test for one.
void HostTransfer::complete(Handshake h, std::span<const uint8_t> data) {
    done = true;
    handshake = h;
    in.assign(data.begin(), data.end());
    if (onDone_) onDone_(*this);
}

TestHost::TestHost(Rq630& device) : dev_(device), sched_(sched::Scheduler::current()) {}

TestHost::~TestHost() {
    // Raised before the cancels: a cancel completes its transfer and so runs the callback, which
    // must not post a new read into the list being walked here.
    closing_ = true;
    for (auto& t : transfers_)
        if (!t->done) dev_.cancel(*t);
}

kern::usb::ControlResult TestHost::control(uint8_t type, uint8_t request, uint16_t value,
                                           uint16_t index, std::span<const uint8_t> data,
                                           uint16_t length) {
    // Bit 7 of the type means device to host. The length is then what the caller is ready to take;
    // otherwise it is the size of the data sent along, so a request without data carries 0.
    kern::usb::SetupPacket s{type, request, value, index,
                             static_cast<uint16_t>((type & 0x80) ? length : data.size())};
    return dev_.control(s, data);
}

kern::usb::ControlResult TestHost::vendor(uint8_t request, uint16_t value,
                                          std::span<const uint8_t> data) {
    return control(0x40, request, value, 0, data);
}

kern::usb::ControlResult TestHost::getDescriptor(uint8_t type, uint8_t index, uint16_t length) {
    // The descriptor type goes in the high byte and the index in the low one: string descriptor 3
    // with index 3 gives 0x0303.
    return control(0x80, kern::usb::kGetDescriptor, static_cast<uint16_t>(type << 8 | index), 0, {},
                   length);
}

kern::usb::ControlResult TestHost::setFeature(uint16_t selector) {
    return control(0x01, kern::usb::kSetFeature, selector, 0);
}

Handshake TestHost::loadBridge(std::optional<bool> partial, uint16_t retireMs) {
    bool part = false;
    if (partial) {
        part = *partial;
    } else {
        // A partial load leaves 256..767 unwritten, so it is chosen just when the descriptor
        // reports a region at 256 of at most 512 bytes. A size of 600 would reach 855, into the
        // part the second write covers, and leads to a full load. A refused or short answer does
        // too.
        auto r = getDescriptor(kDescriptorResident, 0, 20);
        uint16_t start = 0, sizeWord = 0xFFFF;
        part = r.handshake == Handshake::Ack && bytes::load16(r.data, 4, start) &&
               bytes::load16(r.data, 6, sizeWord) && start == 256 && sizeWord <= 512;
    }
    std::vector<uint8_t> image(fw::pristineBridgeImage().begin(), fw::pristineBridgeImage().end());
    image[fw::kBridgeScratchByte] = 0;
    const uint8_t hold[1] = {1}, release[1] = {0};
    // The processor must be held first, since the boot loader stalls memory writes while it runs,
    // and released again before the start request, which is stalled while it is held.
    vendor(kVendorWriteLow, kCpuResetRegister, hold);
    // Sends [from, to) in pieces of at most 64 bytes, the image offset being the target address.
    // From 0 to 256 that makes four requests; a last piece may be shorter.
    auto write = [&](size_t from, size_t to) {
        for (size_t at = from; at < to; at += 64)
            vendor(kVendorWriteLow, static_cast<uint16_t>(at),
                   std::span<const uint8_t>(image).subspan(at, std::min<size_t>(64, to - at)));
    };
    if (part) {
        write(0, 256);
        write(768, image.size());
    } else {
        write(0, image.size());
    }
    vendor(kVendorWriteLow, kCpuResetRegister, release);
    // The handshakes of the writes are not looked at. An image that ended up wrong shows here, as
    // a stalled start.
    const Handshake h = vendor(kVendorStartBridge, 0).handshake;
    vendor(kVendorRetireTime, retireMs);
    return h;
}

bool TestHost::open(size_t reads) {
    control(0x00, kern::usb::kSetConfiguration, 1, 0);
    if (loadBridge() != Handshake::Ack) return false;
    for (size_t i = 0; i < reads; ++i) postRead();
    return true;
}

void TestHost::postRead() {
    // Counted before the submit, which can complete a transfer before it returns; onRead would
    // otherwise lower the unsigned count below zero.
    ++reads_;
    transfers_.push_back(std::make_unique<HostTransfer>(kEpBulkIn, std::vector<uint8_t>{}, 2048,
                                                        [this](HostTransfer& t) { onRead(t); }));
    dev_.submit(*transfers_.back());
}

void TestHost::postInterrupt() {
    transfers_.push_back(std::make_unique<HostTransfer>(
        kEpInterruptIn, std::vector<uint8_t>{}, 5, [this](HostTransfer& t) {
            // Bit 0 of the last byte is the wake. A cancelled or empty transfer posts no reads.
            if (closing_ || t.handshake != Handshake::Ack || t.in.empty() || !(t.in.back() & 1))
                return;
            ++wakes_;
            for (int i = 0; i < 3; ++i) postRead();
        }));
    dev_.submit(*transfers_.back());
}

void TestHost::onRead(HostTransfer& t) {
    // A read that failed or was cancelled has left the device as well, so it is counted off before
    // the handshake is checked.
    --reads_;
    if (closing_ || t.handshake != Handshake::Ack) return;
    const Parsed p = parseMessage(t.in);
    Received r;
    r.bad = p.error != ParseError::None;
    r.header = p.header;
    if (!r.bad && p.header.kind == kKindData) {
        r.record = decodeLtvExact(p.payload);
        uint16_t len = 1, type = 0;
        // The empty answer {0, type}: not available.
        if (!r.record && p.payload.size() == 4 && bytes::load16(p.payload, 0, len) && len == 0 &&
            bytes::load16(p.payload, 2, type))
            r.record = Ltv{0, type, {}};
    }
    // Tested as a bit, so the flag may be combined with others. A retire message is counted but
    // not stored, and its read is not replaced: with three reads posted, the third one brings the
    // count to 0.
    if (!r.bad && (p.header.kind & kKindRetire)) {
        ++retires_;
        if (reads_ == 0) postInterrupt();  // all reads retired: wait for the wake
        return;
    }
    // Messages that failed the check are stored too, marked bad. The store comes before the new
    // read, so that a message arriving during that submit lands behind this one.
    received_.push_back(std::move(r));
    postRead();
}

void TestHost::sendWire(std::vector<uint8_t> wire) {
    transfers_.push_back(std::make_unique<HostTransfer>(kEpBulkOut, std::move(wire), 0, nullptr));
    dev_.submit(*transfers_.back());
    // Old finished transfers are dropped now and then to keep the list short.
    while (transfers_.size() > 64 && transfers_.front()->done &&
           transfers_.front()->isIn() == false)
        transfers_.pop_front();
}

// Leaves the running number alone, so a test can repeat a number or send one out of order.
uint8_t TestHost::sendReliableAs(uint8_t number, uint16_t type, std::span<const uint16_t> data) {
    Header h;
    h.sequence = number;
    h.kind = kKindReliable;
    sendWire(buildMessage(h, encodeLtv(type, data)));
    return number;
}

uint8_t TestHost::sendReliable(uint16_t type, std::span<const uint16_t> data) {
    const uint8_t n = next_;
    // Number 0 is used once, at the start; after that the numbers go 1 to 127 and back to 1.
    next_ = next_ >= 127 ? 1 : static_cast<uint8_t>(next_ + 1);
    return sendReliableAs(n, type, data);
}

void TestHost::sendHeaderOnly() {
    Header h;
    // Carries the number the next reliable message will have, without using it up.
    h.sequence = next_;
    h.kind = kKindHeaderOnly;
    sendWire(buildMessage(h, {}));
}

void TestHost::sendFrame(std::span<const uint8_t> frame8023) {
    bytes::Builder b;
    b.u16(0);
    b.put(frame8023);
    Header h;
    h.kind = kKindData;
    sendWire(buildMessage(h, encodeLtvBytes(0x0700, b.data())));
}

std::optional<Ltv> TestHost::takeRecord(uint16_t type) {
    for (auto it = received_.begin(); it != received_.end(); ++it)
        if (it->record && it->record->type == type) {
            // Copied out before the erase destroys the entry. Records of other types stay in the
            // list for later calls.
            auto r = it->record;
            received_.erase(it);
            return r;
        }
    return std::nullopt;
}

std::optional<Ltv> TestHost::waitFor(uint16_t type, sched::Nanos limit) {
    std::optional<Ltv> got;
    // The condition takes the record out of the list itself, so got holds the answer as soon as it
    // is true and stays empty when the limit passes.
    sched_.runUntil([&] { return (got = takeRecord(type)).has_value(); }, limit);
    return got;
}

std::optional<Ltv> TestHost::get(uint16_t type, sched::Nanos limit) {
    // A record without data is the request. An older record of the same type still in the list
    // would be taken for the answer.
    sendReliable(type, {});
    return waitFor(type, limit);
}

std::optional<Ltv> TestHost::put(uint16_t type, std::span<const uint16_t> data,
                                 sched::Nanos limit) {
    sendReliable(type, data);
    return waitFor(type, limit);
}

std::vector<Ltv> TestHost::records(uint16_t type) const {
    std::vector<Ltv> out;
    for (const auto& r : received_)
        if (r.record && r.record->type == type) out.push_back(*r.record);
    return out;
}

std::vector<uint8_t> frameBytes(const Ltv& rx) {
    std::vector<uint8_t> b;
    for (uint16_t w : rx.data) {
        b.push_back(static_cast<uint8_t>(w));
        b.push_back(static_cast<uint8_t>(w >> 8));
    }
    uint16_t len = 0;
    // The length word at byte 44 leaves out the 14-byte Ethernet header. With a length of 46 the
    // record needs at least 106 bytes and the frame returned has 60; anything behind it is
    // dropped, and a record too short gives an empty result.
    if (!bytes::load16(b, 44, len) || b.size() < 46u + 14 + len) return {};
    return std::vector<uint8_t>(b.begin() + 46, b.begin() + 46 + 14 + len);
}

}  // namespace sim::test
