// What a machine's adapters are told to do wrong, as the radio scenario's
// [faults] sections give it:
//
//   [faults]
//   adapter = 1               the adapter it is for; every adapter without it
//   seed = 3                  the faults' draws, the same on every run
//   drop = 30% both           a message fault: drop, delay, duplicate, reorder
//   corrupt = 0.1 in          or corrupt, at a rate (N% or 0.N) in the
//                             direction in, out or both (default both)
//   delay-by = 300ms          how long a delayed message waits
//   stall = bulk-out 20s      a pipe (bulk-out, bulk-in, interrupt) takes
//   halt = bulk-in 5s         transfers and never ends them, or answers STALL,
//                             from that time on (counted from the host's
//                             start, as the timeline is)
//   silent = 30s              the MAC answers nothing from then on
//   unplug = 45s              the adapter leaves the bus then
//
// The message faults' and directions' names are the adapter's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sched/scheduler.h"

namespace sim::air {

// Out: host to adapter (bulk OUT); In: adapter to host (bulk IN).
enum class Direction : uint8_t { Out, In };
enum class MessageFault : uint8_t { Drop, Delay, Duplicate, Reorder, Corrupt, Count };

std::optional<Direction> parseDirection(std::string_view name);        // "out", "in"
std::optional<MessageFault> parseMessageFault(std::string_view name);  // "drop", "delay", ...
std::string_view messageFaultName(MessageFault f);

// Endpoint addresses of the adapter's pipes.
inline constexpr uint8_t kBulkOut = 0x02;
inline constexpr uint8_t kBulkIn = 0x82;
inline constexpr uint8_t kInterrupt = 0x81;

struct FaultRate {
    MessageFault fault = MessageFault::Drop;
    Direction direction = Direction::Out;
    double probability = 0;
};

struct TimedFault {
    enum class Kind : uint8_t { Stall, Halt, Silent, Unplug };
    Kind kind = Kind::Silent;
    sched::Nanos at = 0;
    uint8_t endpoint = 0;  // Stall and Halt
};

struct FaultPlan {
    int adapter = 0;  // 0: every adapter
    std::optional<uint64_t> seed;
    std::vector<FaultRate> rates;
    std::optional<sched::Nanos> delayBy;
    std::vector<TimedFault> timed;
    bool appliesTo(int number) const { return adapter == 0 || adapter == number; }
};

inline constexpr int kMaxFaultAdapter = 4;
inline constexpr size_t kMaxTimedFaults = 64;

// One "key = value" line of a [faults] section into the plan; an error text
// when the line is not one.
std::optional<std::string> parseFaultLine(std::string_view key, std::string_view value,
                                          FaultPlan& plan);
// The plan as the section's lines, each ending in a line feed.
std::string formatFaultPlan(const FaultPlan& plan);
// The plan on one line, for reports: "adapter 1: seed 3, drop 30% both, ...".
std::string describeFaultPlan(const FaultPlan& plan);

}  // namespace sim::air
