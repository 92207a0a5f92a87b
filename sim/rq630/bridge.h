// The bridge firmware: carries messages between the bulk pipes and the MAC.
// It checks every message the host writes (header, checksum, written length,
// kind, record), keeps the reliable numbering and asks for a restart on a
// gap, acknowledges in every message it sends, delivers in order, retires the
// host's bulk reads after the idle time while power save is on, and wakes the
// host through the interrupt pipe when it has something to say.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "platform/kernel/usb_device.h"
#include "sim/air/delay_queue.h"
#include "sim/rq630/checks.h"
#include "sim/rq630/faults.h"
#include "sim/rq630/mac.h"

namespace sim::rq630 {

class Bridge : public RecordSink {
  public:
    Bridge(Faults& faults, Violations& violations, Stats& stats);
    void attach(Mac* mac) { mac_ = mac; }

    void start();  // the firmware starts (0xAA): fresh numbering, nothing queued
    void stop();   // back to the boot loader: every pending transfer is left to the host
    bool running() const { return running_; }

    // A bulk OUT transfer's bytes, already acknowledged on the wire, taken
    // over by the bridge.
    void received(std::vector<uint8_t> msg);
    void postRead(kern::usb::Transfer& t);
    void postInterrupt(kern::usb::Transfer& t);
    bool cancel(kern::usb::Transfer& t);
    // Completes every held transfer with the handshake and forgets them.
    void failAll(kern::usb::Handshake h);
    void forgetAll();

    void setIdleTime(uint16_t ms);
    void setPowerSave(bool on);
    bool retired() const { return retired_; }
    uint8_t expected() const { return expect_; }

    // RecordSink: one data message to the host.
    void sendRecord(std::vector<uint8_t> ltv) override;

  private:
    struct Outgoing {
        uint8_t kind = kKindData;
        bool restart = false;  // the acknowledgement asks for a restart
        bool corrupt = false;
        std::vector<uint8_t> payload;
    };
    void handle(std::span<const uint8_t> wire);
    void reliable(const Parsed& p);
    void headerOnly(const Parsed& p);
    void enqueue(Outgoing m);
    void sendAck(bool restart);
    void pump();
    void schedulePump();
    void armIdle();
    void retire();
    void wake();

    Faults& faults_;
    Violations& violations_;
    Stats& stats_;
    Mac* mac_ = nullptr;
    bool running_ = false;

    uint8_t expect_ = 0;  // next reliable number wanted; 0 until the first one
    bool restartAsked_ = false;
    uint8_t txSequence_ = 0;
    std::deque<Outgoing> out_;
    std::optional<Outgoing> heldForReorder_;
    std::optional<std::vector<uint8_t>> heldInbound_;

    std::deque<kern::usb::Transfer*> reads_;
    std::deque<kern::usb::Transfer*> interrupts_;
    bool powerSave_ = false;
    bool retired_ = false;
    bool wakePending_ = false;
    sched::Nanos idle_ = sched::ms(250);
    sched::Timer idleTimer_;
    sched::Timer pumpTimer_;
    DelayQueue delayed_;
};

}  // namespace sim::rq630
