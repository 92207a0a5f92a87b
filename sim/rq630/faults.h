// Faults the adapter commits on request, deterministic by seed: a test that
// asks for a 10% drop rate gets the same drops on every run.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/sched/scheduler.h"
#include "sim/air/fault_plan.h"

namespace sim::rq630 {

// The names a scenario gives them are the adapter's own.
using air::Direction;
using air::MessageFault;
using air::parseDirection;
using air::parseMessageFault;

class Faults {
  public:
    explicit Faults(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);

    // Each message in the direction suffers the fault with this probability.
    void set(MessageFault f, Direction d, double probability);
    // The next n messages in the direction suffer it for certain.
    void next(MessageFault f, Direction d, uint32_t n = 1);
    bool set(std::string_view fault, std::string_view direction, double probability);  // by name
    void clearMessages();
    // A scenario's seed, rates and delay; its timed faults are the adapter's
    // (Rq630::startFaultPlan).
    void apply(const air::FaultPlan& plan);
    // Decides, consuming one draw, whether this message suffers f.
    bool roll(MessageFault f, Direction d);
    uint32_t draw(uint32_t bound);  // uniform in [0, bound)

    sched::Nanos delayBy = sched::ms(300);

    // Pipe faults, by endpoint address (0x02 bulk OUT, 0x82 bulk IN, 0x81 interrupt).
    // A halted endpoint answers STALL until the host clears the halt; a stalled
    // one takes transfers and never completes them (until cancelled).
    void halt(uint8_t endpoint) { halted_ |= bit(endpoint); }
    void stall(uint8_t endpoint, bool on = true) {
        on ? stalled_ |= bit(endpoint) : stalled_ &= ~bit(endpoint);
    }
    bool halted(uint8_t endpoint) const { return halted_ & bit(endpoint); }
    bool stalled(uint8_t endpoint) const { return stalled_ & bit(endpoint); }
    void clearHalt(uint8_t endpoint) { halted_ &= ~bit(endpoint); }

    bool notResponding = false;     // every transfer and setup packet goes unanswered on the wire
    bool silent = false;            // the bridge acknowledges, the MAC answers nothing
    bool refuseBridge = false;      // 0xAA stalls and the bridge firmware never runs
    bool badProductionCrc = false;  // the production data's CRC word is wrong
    uint16_t selfTestResult = 0;    // {result, detail} of the self-test
    uint16_t selfTestDetail = 0;

  private:
    static uint32_t bit(uint8_t ep) { return 1u << ((ep & 0x0F) + ((ep & 0x80) ? 16 : 0)); }
    uint64_t next64();
    struct Entry {
        double probability = 0;
        uint32_t forced = 0;
    };
    Entry table_[2][static_cast<size_t>(MessageFault::Count)]{};
    uint64_t state_ = 0;
    uint32_t halted_ = 0;
    uint32_t stalled_ = 0;
};

}  // namespace sim::rq630
