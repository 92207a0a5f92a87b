/*
 * Smooths a stream of readings over four time spans and keeps an average, its extremes and, for
 * three of them, a history. feed folds a reading into every channel; historyStep closes the
 * periods that are due by storing their values and setting restart, which makes the next feed
 * begin anew. Channel 0 has no period and restarts only through clear.
 */
#include "monitor/link_statistics.h"

#include <algorithm>

namespace monitor {

namespace {

// Channels 2 and 3 step once a minute and once in 24 minutes of seconds.
constexpr uint32_t kPeriods[kChannels] = {0, 1, 60, 1440};

}  // namespace

LinkStat::History LinkStat::empty() {
    History h;
    for (auto& row : h) row.fill(kNoLink);
    return h;
}

void LinkStat::feed(uint8_t v, int64_t now) {
    last = v;
    for (size_t c = 0; c < kChannels; ++c) {
        if (restart[c]) {
            restart[c] = 0;
            avg[c] = min[c] = max[c] = v;
            minTime[c] = maxTime[c] = now;
            continue;
        }
        // Three quarters of the old average plus one quarter of the reading, in tenths so that 5
        // rounds: 100 fed with 60 gives (750 + 150 + 5) / 10 = 90.
        avg[c] = (avg[c] * 30 / 4 + v * 10u / 4 + 5) / 10;
        if (avg[c] > max[c]) {
            max[c] = avg[c];
            maxTime[c] = now;
        } else if (avg[c] < min[c]) {
            min[c] = avg[c];
            minTime[c] = now;
        }
    }
}

void LinkStat::historyStep(bool replySeen) {
    for (size_t c = 1; c < kChannels; ++c) {
        // With period 60 the rows move at ticks 59, 119 and so on, after full minutes.
        if (ticks % kPeriods[c] != kPeriods[c] - 1) continue;
        const auto push = [&](std::array<uint8_t, kHistoryLength>& row, uint32_t value) {
            std::move_backward(row.begin(), row.end() - 1, row.end());
            row[0] = replySeen ? static_cast<uint8_t>(std::min<uint32_t>(value, 255)) : kNoLink;
        };
        push(avgHistory[c - 1], avg[c]);
        push(minHistory[c - 1], min[c]);
        push(maxHistory[c - 1], max[c]);
        restart[c] = 1;
    }
    ++ticks;
}

void LinkStat::clear() {
    restart.fill(1);
    avgHistory = minHistory = maxHistory = empty();
    ticks = 0;
}

int rateIndex(uint8_t code) {
    switch (code) {
        case 20:
            return 1;
        case 50:
            return 2;
        case 55:
            return 3;
        case 80:
            return 4;
        case 110:
            return 5;
        default:
            return 0;
    }
}

uint8_t clampLevel(uint8_t raw) {
    return std::clamp<uint8_t>(raw, 47, 139);
}

}  // namespace monitor
