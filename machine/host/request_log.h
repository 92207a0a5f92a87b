// The actions, gets and puts that tools' private requests carried to the
// driver, in order, each with the status word the driver wrote back: what a
// test checks reached the driver (a block, a self-test, an unblock, an
// apply) without a probe inside it. A machine keeps one only when asked
// (the TestMachine does), so a long-running host grows nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace machine {

struct DriverRequest {
    enum class Kind { Action, Get, Put };
    Kind kind = Kind::Action;
    uint16_t code = 0;       // the action code, or the record type of a get or a put
    uint16_t status = 0;     // the request's status word after the call
    bool delivered = false;  // the device control call itself succeeded
    bool operator==(const DriverRequest&) const = default;
};

// "ACTION 0x000B -> 0x0000", "GET 0xFC01 -> 0x0000 (not delivered)".
std::string describe(const DriverRequest& request);

class RequestLog {
  public:
    // One device control call: its code and input, the output buffer as the
    // tool sent it and as it came back. Calls that are no private request,
    // and connects, disconnects and diagnostic messages, are not kept.
    void record(uint32_t code, std::span<const uint8_t> in, std::span<const uint8_t> sent,
                std::span<const uint8_t> answer, bool delivered);

    const std::vector<DriverRequest>& entries() const { return entries_; }
    // The entries of one kind's codes in order: {11, 4, 12, 0x80} for a check.
    std::vector<uint16_t> codes(DriverRequest::Kind kind) const;
    void clear() { entries_.clear(); }

  private:
    std::vector<DriverRequest> entries_;
};

}  // namespace machine
