// The card's raw signal level as the 802.11 requests report it, in dBm.
#pragma once

#include <cstdint>

inline constexpr int32_t rssiFromSignal(uint16_t raw) {
    // Outside what the radio can measure the reading is clamped.
    if (raw > 139) return -10;
    if (raw < 47) return -102;
    return static_cast<int32_t>(raw) - 149;
}

static_assert(rssiFromSignal(100) == -49 && rssiFromSignal(139) == -10 &&
              rssiFromSignal(140) == -10);
static_assert(rssiFromSignal(47) == -102 && rssiFromSignal(46) == -102);
