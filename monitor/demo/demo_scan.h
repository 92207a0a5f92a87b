// The demo file's line forms, read as the C runtime's scanf family reads
// them, but bounded: numbers saturate instead of overflowing, and texts are
// cut to the field they go into.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace monitor::demo {

struct Scanned {
    std::vector<int64_t> values;     // %d and %x, in the order of the form
    std::vector<std::string> texts;  // %s, each cut to kMaxText bytes
    size_t count = 0;                // conversions made, as scanf counts them
};

inline constexpr size_t kMaxText = 32;

// Forms hold literal characters, "%d", "%x", "%2x" (at most two digits) and
// "%s". A blank in the form skips any blanks of the line, as scanf's does;
// conversions skip leading blanks. Scanning stops at the first mismatch.
Scanned scanLine(std::string_view line, std::string_view form);

}  // namespace monitor::demo
