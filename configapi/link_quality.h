// What the adapter's raw levels mean to a person: dBm, and a rating of the
// link from 1 (poor) to 5 (excellent).
#pragma once

#include <cstdint>

// Raw 47 or less: -102 dBm; 139 or more: -10 dBm; in between raw - 149.
int32_t LevelToDbm(uint32_t raw);
// Quality above 25: 5; above 15: 4; 1 or less: 1; otherwise 3 in a quiet
// channel (noise -90 dBm or lower), else 2.
uint32_t QualityRating(uint32_t quality, int32_t noiseDbm);
