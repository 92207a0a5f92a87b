// The test driver's card on the air: it joins an access point of the air
// the way its settings allow (network name, encryption and keys), scans the
// air, sends link-test frames and hands what it hears of them to the
// driver's message queue as information frames, counting the traffic in the
// driver's tallies.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "configapi/tests/message_ring.h"
#include "testing/simulated_adapter.h"

namespace configapitest {

inline constexpr size_t kTallyCount = 28;
using Tallies = std::array<uint32_t, kTallyCount>;

class KeepingRadio : public sim::air::Radio {
  public:
    KeepingRadio(sim::air::Air& air, sim::rq630::RecordStore& card, MessageRing& ring,
                 Tallies& tallies);
    ~KeepingRadio() override;
    KeepingRadio(const KeepingRadio&) = delete;
    KeepingRadio& operator=(const KeepingRadio&) = delete;

    // At each enable of the card: with the port on, a station joins the
    // best access point its settings allow; else it is off the air.
    void enable(bool portOn);
    // The scan results of the air, queued a moment later.
    void scan();
    // A frame to the air, as the driver's diagnostic message sends it.
    void send(std::span<const uint8_t> frame);
    const sim::air::AccessPoint* joined() const;

    sim::air::MacAddress address() const override;
    void airChanged() override;
    void hear(const sim::air::Heard& heard) override;

    // Within what the tools wait for after a scan.
    sched::Nanos scanDelay = sched::ms(120);

  private:
    bool fits(const sim::air::AccessPoint& ap) const;
    void join(const sim::air::AccessPoint& ap);
    void leave();
    void count(bool transmit, std::span<const uint8_t> frame);

    sim::air::Air& air_;
    sim::rq630::RecordStore& card_;
    MessageRing& ring_;
    Tallies& tallies_;
    sim::DelayQueue later_;
    sim::air::MacAddress bssid_{};
    bool joined_ = false;
};

}  // namespace configapitest
