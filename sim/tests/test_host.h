// A small host that speaks the adapter's protocol directly (no driver): the
// bridge load, numbered record requests, reads kept posted, the interrupt
// wake, frames; everything on the simulated clock.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "firmware/images.h"
#include "platform/sched/scheduler.h"
#include "sim/air/air.h"
#include "sim/rq630/adapter.h"
#include "sim/rq630/descriptors.h"
#include "sim/rq630/wire.h"

namespace sim::test {

using namespace sim::rq630;

class HostTransfer : public kern::usb::Transfer {
  public:
    HostTransfer(uint8_t ep, std::vector<uint8_t> out, size_t capacity,
                 std::function<void(HostTransfer&)> done);
    void complete(kern::usb::Handshake h, std::span<const uint8_t> in) override;
    bool done = false;
    kern::usb::Handshake handshake = kern::usb::Handshake::Ack;
    std::vector<uint8_t> in;

  private:
    std::vector<uint8_t> bytes_;
    std::function<void(HostTransfer&)> onDone_;
};

struct Received {
    Header header;
    std::optional<Ltv> record;  // kind 1 only
    bool bad = false;           // failed the header check
};

class TestHost {
  public:
    explicit TestHost(Rq630& device);
    ~TestHost();

    kern::usb::ControlResult control(uint8_t type, uint8_t request, uint16_t value, uint16_t index,
                                     std::span<const uint8_t> data = {}, uint16_t length = 0);
    kern::usb::ControlResult vendor(uint8_t request, uint16_t value,
                                    std::span<const uint8_t> data = {});
    kern::usb::ControlResult getDescriptor(uint8_t type, uint8_t index, uint16_t length);
    kern::usb::ControlResult setFeature(uint16_t selector);

    // The driver's load: resident-region descriptor, hold, write, release,
    // start, retire time. Returns the start request's handshake.
    kern::usb::Handshake loadBridge(std::optional<bool> partial = std::nullopt,
                                    uint16_t retireMs = 250);
    // Bridge loaded, configuration selected, reads posted.
    bool open(size_t reads = 3);

    void sendWire(std::vector<uint8_t> wire);
    // A numbered reliable message; returns the number it carried.
    uint8_t sendReliable(uint16_t type, std::span<const uint16_t> data);
    uint8_t sendReliableAs(uint8_t number, uint16_t type, std::span<const uint16_t> data);
    void sendHeaderOnly();
    void sendFrame(std::span<const uint8_t> frame8023);

    // Request and wait (simulated) for the answer of its type.
    std::optional<Ltv> get(uint16_t type, sched::Nanos limit = sched::ms(500));
    std::optional<Ltv> put(uint16_t type, std::span<const uint16_t> data,
                           sched::Nanos limit = sched::ms(500));
    std::optional<Ltv> waitFor(uint16_t type, sched::Nanos limit);
    std::optional<Ltv> takeRecord(uint16_t type);  // the first one received, removed

    void run(sched::Nanos d) { sched_.runFor(d); }
    std::deque<Received>& received() { return received_; }
    std::vector<Ltv> records(uint16_t type) const;
    uint8_t nextNumber() const { return next_; }
    void setNextNumber(uint8_t n) { next_ = n; }
    size_t wakes() const { return wakes_; }
    size_t retires() const { return retires_; }
    Rq630& device() { return dev_; }

  private:
    void postRead();
    void postInterrupt();
    void onRead(HostTransfer& t);

    Rq630& dev_;
    sched::Scheduler& sched_;
    std::deque<std::unique_ptr<HostTransfer>> transfers_;
    std::deque<Received> received_;
    uint8_t next_ = 0;
    size_t reads_ = 0;
    size_t retires_ = 0;
    size_t wakes_ = 0;
    bool closing_ = false;
};

// Words of an 802.3 frame record as the driver sends it: {0, frame bytes}.
std::vector<uint8_t> frameBytes(const Ltv& rx);  // the frame after a 0x0701 descriptor

}  // namespace sim::test
