// A fuzz input read front to back: bytes and little-endian words, zeros once
// it is used up, so a target never reads past what it was given.
#pragma once

#include <cstdint>
#include <span>

class FuzzInput {
  public:
    explicit FuzzInput(std::span<const uint8_t> in) : in_(in) {}
    bool empty() const { return in_.empty(); }
    uint8_t byte() {
        if (in_.empty()) return 0;
        const uint8_t b = in_[0];
        in_ = in_.subspan(1);
        return b;
    }
    uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }

  private:
    std::span<const uint8_t> in_;
};
