/*
 * Clamps and shifts raw levels into dBm, and rates quality by descending thresholds, with noise
 * deciding only qualities 2 to 15.
 */
#include "configapi/link_quality.h"

namespace {
constexpr uint32_t kLowestLevel = 47, kHighestLevel = 139;
constexpr int32_t kLevelOffset = 149;
constexpr int32_t kQuietNoiseDbm = -90;
}  // namespace

int32_t LevelToDbm(uint32_t raw) {
    if (raw <= kLowestLevel) return -102;
    if (raw >= kHighestLevel) return -10;
    // Raw 48 gives -101 and 138 gives -11, so both clamps join without a jump.
    return static_cast<int32_t>(raw) - kLevelOffset;
}

uint32_t QualityRating(uint32_t quality, int32_t noiseDbm) {
    if (quality > 25) return 5;
    if (quality > 15) return 4;
    if (quality <= 1) return 1;
    return noiseDbm <= kQuietNoiseDbm ? 3 : 2;
}
