// The MAC controller's side of a firmware download: the records 0x0852 (start
// address), 0x0853 (load address of a segment), 0x0854 (a chunk) and 0x0855
// (complete), the memory they fill, and the checks made before the new image
// is started: its directory, every segment whole, the segment CRCs and the
// production-data values plugged into it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/rq630/checks.h"

namespace sim::rq630 {

struct StartedImage {
    uint16_t kind = 0;
    std::vector<std::vector<uint16_t>> records;  // LTVs the image answers: identity and ranges
};

class DownloadReceiver {
  public:
    enum class Outcome { Accepted, Rejected, Ignored };

    // Handles one download record; false when it broke a rule (counted).
    bool put(uint16_t type, std::span<const uint16_t> data, Violations& v);
    // After 0x0855: whether the image may run, and what it is.
    Outcome finish(std::span<const uint16_t> productionData, std::span<const uint16_t> defaults,
                   Violations& v);
    const std::optional<StartedImage>& started() const { return started_; }
    const std::string& lastError() const { return error_; }
    bool inProgress() const { return state_ != State::Idle; }
    void abort() { state_ = State::Idle; }

  private:
    enum class State { Idle, Started, Segment };
    bool write(uint32_t address, std::span<const uint8_t> bytes);
    bool read(uint32_t address, size_t n, std::vector<uint8_t>& out) const;
    bool reject(std::string why);

    static constexpr size_t kPage = 256;
    static constexpr size_t kMaxPages = 256;  // 64 KiB of download memory
    struct Page {
        std::array<uint8_t, kPage> bytes{};
        std::array<bool, kPage> written{};
    };
    State state_ = State::Idle;
    uint32_t start_ = 0;
    uint32_t cursor_ = 0;
    std::map<uint32_t, Page> memory_;
    std::optional<StartedImage> started_;
    std::string error_;
};

// The production-data record of a code as the driver plugs it: the newer
// twin of 0x0110 and 0x0120 first, then the adapter's, then a default.
std::optional<std::vector<uint8_t>> productionValue(uint16_t code,
                                                    std::span<const uint16_t> productionData,
                                                    std::span<const uint16_t> defaults);

}  // namespace sim::rq630
