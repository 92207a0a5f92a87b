// One measured quantity of the link test (signal, noise or their distance,
// as seen here or at the peer) and a test station with its six of them.
#pragma once

#include <array>
#include <cstdint>

#include "monitor/card_status.h"

namespace monitor {

inline constexpr size_t kChannels = 4;  // from the reset, per second, per minute, per 24 minutes
inline constexpr size_t kHistoryLength = 100;
inline constexpr uint8_t kNoLink = 255;

struct LinkStat {
    using History = std::array<std::array<uint8_t, kHistoryLength>, kChannels - 1>;

    uint8_t last = 0;
    std::array<uint32_t, kChannels> avg{}, min{}, max{};
    std::array<uint32_t, kChannels> restart{1, 1, 1, 1};
    std::array<int64_t, kChannels> minTime{}, maxTime{};
    History avgHistory = empty(), minHistory = empty(), maxHistory = empty();
    uint32_t ticks = 0;

    // now: seconds since 1970.
    void feed(uint8_t v, int64_t now);
    // One step of the periodic histories; replySeen clear stores "no link".
    void historyStep(bool replySeen);
    // Every channel starts afresh, the histories hold "no link".
    void clear();

  private:
    static History empty();
};

// Rate codes in units of 100 kbit/s to the index the counters use.
int rateIndex(uint8_t code);
// Signal and noise in raw units (dBm + 149) as the statistics take them.
uint8_t clampLevel(uint8_t raw);

inline constexpr size_t kRateCount = 6;
inline constexpr size_t kStationNameBytes = 33;

struct ReplyExtras {
    uint8_t a = 0, b = 0;
    uint32_t c = 0, d = 0;
    uint8_t e = 0;
};

struct LinkTestStation {
    Mac mac{};
    std::array<char, kStationNameBytes> name{};
    uint32_t sent = 0, received = 0, lost = 0;
    uint16_t overallClass = 0;
    ReplyExtras extras;
    uint16_t localClass = 0;
    std::array<uint32_t, kRateCount> localRates{}, localRatesFlagged{};
    LinkStat localSignal, localNoise, localSnr;
    uint16_t remoteClass = 0;
    std::array<uint32_t, kRateCount> remoteRates{}, remoteRatesFlagged{};
    LinkStat remoteSignal, remoteNoise, remoteSnr;

    void forEachStat(auto&& f) {
        for (LinkStat* s :
             {&localSignal, &localNoise, &localSnr, &remoteSignal, &remoteNoise, &remoteSnr})
            f(*s);
    }
};

}  // namespace monitor
