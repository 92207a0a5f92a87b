// What the raw levels and the link quality mean: dBm and the rating.
#include "configapi/link_quality.h"

#include <gtest/gtest.h>

TEST(LinkQuality, RawLevelsConvertToDbmWithinTheirScale) {
    // Between the ends the level is the raw value minus 149, so 100 gives -49. Raw values below 47
    // or above 139 stay at -102 and -10.
    const std::pair<uint32_t, int32_t> cases[] = {
        {0, -102}, {47, -102}, {48, -101}, {100, -49}, {138, -11}, {139, -10}, {0xFFFF, -10},
    };
    for (const auto& [raw, dbm] : cases) EXPECT_EQ(LevelToDbm(raw), dbm) << raw;
}

TEST(LinkQuality, TheRatingFollowsTheQualityAndInTheMiddleTheNoise) {
    struct Case {
        uint32_t quality;
        int32_t noise;
        uint32_t rating;
    };
    // At quality 10 the noise decides: -90 rates 3, -89 only 2. Quality 25 stays at 4 even with
    // noise at -95.
    const Case cases[] = {
        {26, -50, 5}, {25, -95, 4}, {16, -50, 4}, {15, -90, 3}, {10, -90, 3},
        {10, -89, 2}, {2, -50, 2},  {1, -100, 1}, {0, -100, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QualityRating(c.quality, c.noise), c.rating) << c.quality << " " << c.noise;
}
