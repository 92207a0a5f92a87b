// The stand-in's one font: 5 x 7 glyphs in 6 x 8 pixel cells, for the 1252
// code page's printable bytes (letters with accents the font lacks are
// drawn as their base letter).
#pragma once

#include <cstdint>

namespace ui {

inline constexpr int kCellWidth = 6;
inline constexpr int kCellHeight = 8;

// Five columns, bit 0 the top row.
const uint8_t* glyphOf(unsigned char c);

}  // namespace ui
