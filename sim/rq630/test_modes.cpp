/*
 * Checks each radio test command against its rules, applies it to a small model of the radio and
 * keeps it in a timed log. A command is taken whole or refused: a refusal counts one violation and
 * leaves registers, counters and log as they were.
 */
#include "sim/rq630/test_modes.h"

namespace sim::rq630 {

void TestModes::powerOn() {
    // The counters and the log survive a power cycle, so a test can count across one.
    registers_ = {};
    transmitting_ = false;
}

void TestModes::keep(uint16_t sub, uint16_t first, uint16_t second) {
    const sched::Scheduler* s = sched::Scheduler::currentOrNull();
    // Without a current scheduler the entry gets time 0.
    recent_.push_back({s ? s->now() : 0, sub, first, second});
    if (recent_.size() > kKeptCommands) recent_.pop_front();
}

bool TestModes::handle(std::span<const uint16_t> data, Violations& violations) {
    if (data.size() != CHIP_TEST_COMMAND_WORDS) {
        violations.add(Violation::BadChipCommand);
        return false;
    }
    switch (data[0]) {
        case CHIP_WRITE_REGISTER:
            // The firmware takes a register number only with its write flag.
            if (!(data[1] & CHIP_REGISTER_FLAG) || data[1] > 0xFF) {
                violations.add(Violation::RegisterWithoutFlag);
                return false;
            }
            // Seven bits keep the index inside the 128 registers: a number of 0x85 lands in
            // register 5.
            registers_[data[1] & 0x7F] = data[2];
            keep(data[0], data[1] & 0x7F, data[2]);
            return true;
        case CHIP_START_TRANSMIT:
            transmitting_ = true;
            ++transmitStarts_;
            keep(data[0], 0, 0);
            return true;
        case CHIP_STOP_TRANSMIT:
            transmitting_ = false;
            ++transmitStops_;
            keep(data[0], 0, 0);
            return true;
        case CHIP_LED_TEST:
            if (data[1] != CHIP_LED_MODE || data[2] != CHIP_LED_MASK) break;
            ++ledTests_;
            keep(data[0], data[1], data[2]);
            return true;
        default:
            break;
    }
    violations.add(Violation::BadChipCommand);
    return false;
}

}  // namespace sim::rq630
