// Registered messages across the processes of one machine: the numbers of
// the names (kept in the machine directory, so that every process of the
// machine gives a name the same number) and the broadcast of such messages
// to the other processes' desktops.
//
// Rules the callers may rely on:
// - Names compare without regard to case; numbers run from 0xC000 up and
//   never change while the machine directory lives. A machine that cannot
//   store them (no directory, no space) answers 0.
// - A broadcast carries the message and the low 32 bits of wParam and
//   lParam (what a 32-bit Windows message carried), to every bus of the
//   machine but the sender's, at most once each, without waiting. Only
//   registered messages (0xC000 and up) travel; the buses live in a folder
//   of the machine directory that only its owner may open.
// - A datagram that is not a whole, well-formed message is dropped.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace ui {

// The number of a registered message name on the machine in dir, 0 on failure.
uint32_t machineMessageNumber(const std::filesystem::path& dir, const std::string& name);

class BroadcastBus {
  public:
    using Receiver = std::function<void(uint32_t message, uint32_t wParam, uint32_t lParam)>;
    // Joins the machine in dir; receive runs on a thread of the bus's own.
    static std::unique_ptr<BroadcastBus> join(const std::filesystem::path& dir, Receiver receive);
    ~BroadcastBus();
    BroadcastBus(const BroadcastBus&) = delete;
    BroadcastBus& operator=(const BroadcastBus&) = delete;

    // To every other bus of the machine; the number of buses reached.
    int send(uint32_t message, uint32_t wParam, uint32_t lParam);

    struct Impl;

  private:
    explicit BroadcastBus(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace ui
