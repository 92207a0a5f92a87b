// The thresholds the display code classifies and draws levels by: the
// quality classes' bounds and the level bar's two marks. The tool sheets set
// them when they open; the pages they show read them.
#pragma once

#include <cstdint>

namespace monitor {

struct DisplayThresholds {
    uint16_t classLow = 0, classHigh = 0;  // ClassifyLevel
    uint16_t markLow = 15, markHigh = 25;  // DrawLevelBar's marks
};

}  // namespace monitor
