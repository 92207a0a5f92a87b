// The radio's type-approval commands (the 11-word ChipCommands) as a tool
// sees their effect: the radio's register file, whether it transmits and
// how often a transmission and an LED test were started, and the latest
// commands in order with their time, so that a test can check what a tool
// asked for without a probe inside the driver.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <span>

#include "adapter/shared/radio_test_codes.h"
#include "platform/sched/scheduler.h"
#include "sim/rq630/checks.h"

namespace sim::rq630 {

struct TestCommand {
    sched::Nanos at = 0;
    uint16_t sub = 0;
    uint16_t first = 0, second = 0;  // register (bit 7 cleared) and value for a write
};

class TestModes {
  public:
    static constexpr size_t kRegisters = 128;
    // Enough for a second of transmit restarts; older commands are dropped
    // so that a long-running host grows nothing.
    static constexpr size_t kKeptCommands = 512;

    // One 11-word ChipCommand; false (with the violation counted) when the
    // command is not one of these or breaks its rules.
    bool handle(std::span<const uint16_t> data, Violations& violations);
    void powerOn();
    // The controller's initialize ends a transmission; the registers stay.
    void initialize() { transmitting_ = false; }

    uint16_t reg(uint8_t r) const { return registers_[r & 0x7F]; }
    bool transmitting() const { return transmitting_; }
    uint64_t transmitStarts() const { return transmitStarts_; }
    uint64_t transmitStops() const { return transmitStops_; }
    uint64_t ledTests() const { return ledTests_; }
    const std::deque<TestCommand>& recent() const { return recent_; }

  private:
    void keep(uint16_t sub, uint16_t first, uint16_t second);

    std::array<uint16_t, kRegisters> registers_{};
    bool transmitting_ = false;
    uint64_t transmitStarts_ = 0, transmitStops_ = 0, ledTests_ = 0;
    std::deque<TestCommand> recent_;
};

}  // namespace sim::rq630
