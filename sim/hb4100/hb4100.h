// The HB-4100 gateway modem as the monitor meets it on UDP port 192: an
// exact peer that checks every datagram it gets, counts what breaks the
// protocol, answers discovery and status, and dials and hangs up on its
// timings. It can be told to misbehave by name (modem_section.h).
//
// Rules the callers may rely on:
// - States: 1 idle; a connect in 1 or 5 dials (2) for dialTime, connects
//   (3) for connectTime, then is connected (4) at its speed; a disconnect
//   in 2 to 4 hangs up (5) for hangupTime, then 1. States follow the clock
//   given, so nothing here needs a timer.
// - Everything received is kept in order, well-formed or not; nothing is
//   logged anywhere (a connect may carry a password).
// - Not thread-safe: one scheduler's tasks drive it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/net/network.h"
#include "platform/net/peer.h"
#include "platform/sched/scheduler.h"
#include "sim/air/modem_section.h"

namespace sim::hb4100 {

inline constexpr uint16_t kPort = 192;

struct Violations {
    uint32_t discovery = 0;   // not 01 and 115 zeros
    uint32_t status = 0;      // not 08 01 03 11 03 15 03 17 03 20
    uint32_t disconnect = 0;  // 06 with more bytes
    uint32_t connect = 0;     // 07 with items that are not well-formed
    uint32_t unknown = 0;     // another type, or empty
    uint32_t total() const { return discovery + status + disconnect + connect + unknown; }
};

struct Counts {
    uint32_t discoveries = 0, statusRequests = 0, connects = 0, disconnects = 0;
};

class Hb4100 {
  public:
    using Clock = std::function<sched::Nanos()>;
    // address: the machine's address it sits at (host order).
    Hb4100(air::ModemSetup setup, uint32_t address, Clock now);
    ~Hb4100();

    // The answer to one datagram, none when it answers nothing.
    std::optional<std::vector<uint8_t>> receive(std::span<const uint8_t> datagram);

    // Binds it at its address and port 192 on the network; 0 or the
    // network's error.
    int attach(std::shared_ptr<net::Network> network, sched::Scheduler& scheduler);
    void detach();

    int state() const;
    const air::ModemSetup& setup() const { return setup_; }
    uint32_t address() const { return address_; }
    void setMisbehaviour(air::ModemMisbehaviour m) { setup_.misbehave = m; }
    const Violations& violations() const { return violations_; }
    const Counts& counts() const { return counts_; }
    const std::vector<std::vector<uint8_t>>& received() const { return received_; }

  private:
    enum class Phase { Idle, Dialling, HangingUp };
    bool checkConnect(std::span<const uint8_t> d) const;
    std::vector<uint8_t> discoveryAnswer() const;
    std::vector<uint8_t> statusAnswer() const;

    air::ModemSetup setup_;
    uint32_t address_;
    Clock now_;
    Phase phase_ = Phase::Idle;
    sched::Nanos since_ = 0;
    Violations violations_;
    Counts counts_;
    std::vector<std::vector<uint8_t>> received_;
    std::unique_ptr<net::Peer> peer_;
};

}  // namespace sim::hb4100
