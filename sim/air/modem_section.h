// The scenario's [modem] sections: gateway modems on the machine's subnet
// (sim/hb4100 answers for them).
//
//   [modem]
//   name = HB-Gateway         up to 35 bytes; an access point of that name
//                             makes the modem the access point
//   model = HB-4100           up to 7 bytes
//   address = 1               its host number on the machine's subnet, 1 to 254
//   speed = 9600              what it reports once connected
//   dial-time = 2s            how long it dials (state 2)
//   connect-time = 2s         how long it connects (state 3)
//   hangup-time = 1s          how long it hangs up (state 5)
//   misbehave = silent        one of kMisbehaviourNames
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sched/scheduler.h"

namespace sim::air {

enum class ModemMisbehaviour : uint8_t {
    None,
    Silent,       // answers nothing
    WrongSender,  // its discovery answer claims another address
    Short,        // answers cut short (115-byte discovery, bare status)
    Overlong,     // answers of 1600 bytes
    ItemUnder2,   // a status item whose length is below 2
    ItemPastEnd,  // a status item running past the datagram's end
    ItemSizes,    // status items of wrong sizes
    BadState,     // state 9
    WrongType,    // answers of another type or second byte
};

inline constexpr const char* kMisbehaviourNames[] = {
    "none",         "silent",        "wrong-sender", "short",     "overlong",
    "item-under-2", "item-past-end", "item-sizes",   "bad-state", "wrong-type",
};

struct ModemSetup {
    std::string name;
    std::string model = "HB-4100";
    uint8_t host = 1;
    uint32_t speed = 9600;
    sched::Nanos dialTime = sched::seconds(2);
    sched::Nanos connectTime = sched::seconds(2);
    sched::Nanos hangupTime = sched::seconds(1);
    ModemMisbehaviour misbehave = ModemMisbehaviour::None;
};

inline constexpr size_t kModemNameBytes = 35, kModemModelBytes = 7;

std::optional<ModemMisbehaviour> parseMisbehaviour(std::string_view name);
const char* misbehaviourName(ModemMisbehaviour m);

// The problem with the line, or nothing when it was taken.
std::optional<std::string> parseModemLine(std::string_view key, std::string_view value,
                                          ModemSetup& modem);
std::string formatModem(const ModemSetup& modem);

}  // namespace sim::air
