// The driver's message queue as the test driver keeps it: records the
// adapter sends unasked, queued back to back in 1024 words and read oldest
// first, each cut to the reader's length; a record that does not fit is
// dropped and counted.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace configapitest {

class MessageRing {
  public:
    static constexpr size_t kWords = 1024;
    static constexpr uint16_t kType = 0x0820;

    // A record {length, type, data}: false when it was dropped.
    bool queue(uint16_t type, std::span<const uint16_t> data);
    // The oldest record as {length, type, data}, at most callerLength words
    // from the type on (the rest is skipped); {1, 0x0820} when empty.
    std::vector<uint16_t> take(uint16_t callerLength);

    size_t size() const { return records_.size(); }
    uint32_t overflows() const { return overflows_; }
    void clear() {
        records_.clear();
        used_ = 0;
    }

  private:
    std::deque<std::vector<uint16_t>> records_;  // length word, type, data
    size_t used_ = 0;
    uint32_t overflows_ = 0;
};

}  // namespace configapitest
