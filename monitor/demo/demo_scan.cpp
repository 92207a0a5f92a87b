/*
 * Walks a line and a form side by side and collects what the conversions read. scanLine matches
 * blanks and literals itself and hands numbers to readNumber, which moves the shared position past
 * what it has read. The first mismatch ends the walk but keeps the values found so far, so the
 * count tells a caller how many fields the line gave.
 */
#include "monitor/demo/demo_scan.h"

#include <cctype>
#include <limits>

#include "base/hex_digits.h"

namespace monitor::demo {
namespace {

bool isBlank(char c) {
    // isspace is undefined for negative values, which a plain char above 0x7F can be.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

int digitValue(char c, int base) {
    const int v = bytes::hexDigitValue(c);
    return v < base ? v : -1;
}

// A number of the given base at pos, with an optional sign (and "0x" for hex).
bool readNumber(std::string_view line, size_t& pos, int base, size_t width, int64_t& out) {
    while (pos < line.size() && isBlank(line[pos])) ++pos;
    size_t p = pos;
    const size_t end = width ? std::min(line.size(), pos + width) : line.size();
    bool negative = false;
    if (p < end && (line[p] == '-' || line[p] == '+')) negative = line[p++] == '-';
    // The prefix is taken only when a hex digit follows it within the width; otherwise "0x" reads
    // as 0 and the x stays unread.
    if (base == 16 && p + 2 < end && line[p] == '0' && (line[p + 1] == 'x' || line[p + 1] == 'X') &&
        digitValue(line[p + 2], 16) >= 0)
        p += 2;
    const size_t first = p;
    constexpr int64_t kCap = std::numeric_limits<int32_t>::max();
    int64_t v = 0;
    for (; p < end; ++p) {
        const int d = digitValue(line[p], base);
        if (d < 0) break;
        // Held at 2147483648, so v * 16 + 15 still fits int64_t; further digits are consumed
        // without effect.
        v = std::min<int64_t>(v * base + d, kCap + 1);
    }
    if (p == first) return false;
    out = negative ? -v : v;
    pos = p;
    return true;
}

}  // namespace

Scanned scanLine(std::string_view line, std::string_view form) {
    Scanned s;
    size_t pos = 0;
    for (size_t f = 0; f < form.size(); ++f) {
        const char c = form[f];
        if (c == ' ') {
            while (pos < line.size() && isBlank(line[pos])) ++pos;
            continue;
        }
        if (c != '%') {
            if (pos >= line.size() || line[pos] != c) break;
            ++pos;
            continue;
        }
        size_t width = 0;
        while (f + 1 < form.size() && form[f + 1] >= '0' && form[f + 1] <= '9')
            width = width * 10 + static_cast<size_t>(form[++f] - '0');
        if (++f >= form.size()) break;
        const char conv = form[f];
        if (conv == 's') {
            while (pos < line.size() && isBlank(line[pos])) ++pos;
            const size_t first = pos;
            while (pos < line.size() && !isBlank(line[pos])) ++pos;
            if (pos == first) break;
            // Only the stored text is cut; pos is already past the whole word.
            s.texts.emplace_back(line.substr(first, std::min(pos - first, kMaxText)));
            ++s.count;
            continue;
        }
        int64_t v = 0;
        if (!readNumber(line, pos, conv == 'x' ? 16 : 10, width, v)) break;
        s.values.push_back(v);
        ++s.count;
    }
    return s;
}

}  // namespace monitor::demo
