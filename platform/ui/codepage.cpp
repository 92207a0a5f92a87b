/*
 * Converts text between Windows-1252 bytes, UTF-8 and single UTF-16 units. Outside 0x80 to 0x9F a
 * byte and its code point have the same number, so one 32-entry table serves both directions:
 * indexed on the way to Unicode, searched on the way back. Undefined bytes become U+FFFD going
 * out, while the way back yields no value for what has no byte.
 */
#include "platform/ui/codepage.h"

#include <cstdint>

namespace ui {

namespace {
// 0x80 to 0x9F; 0 marks the bytes 1252 leaves undefined.
constexpr uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes are enough, as byte values and table entries all lie below 0x10000. The euro,
// 0x20AC, becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}
}  // namespace

std::string ansiToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size());
    for (char ch : ansi) {
        const auto b = static_cast<unsigned char>(ch);
        uint32_t cp = b;
        if (b >= 0x80 && b <= 0x9F) cp = kHigh[b - 0x80] ? kHigh[b - 0x80] : 0xFFFD;
        appendUtf8(out, cp);
    }
    return out;
}

std::optional<std::string> utf8ToAnsi(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        uint32_t cp;
        size_t len;
        if (b < 0x80) {
            cp = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            len = 3;
        } else {
            return std::nullopt;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes would be
        // read.
        if (i + len > utf8.size()) return std::nullopt;
        for (size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(utf8[i + k]);
            if ((c & 0xC0) != 0x80) return std::nullopt;
            // Each continuation byte adds six bits: C3 A9 starts as 3, then 3 * 64 + 0x29 gives
            // 0xE9.
            cp = (cp << 6) | (c & 0x3F);
        }
        i += len;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        bool found = false;
        // The position found gives the byte: 0x20AC is entry 0, hence 0x80. Code points 0x80 to
        // 0x9F match no entry and fail.
        for (int k = 0; k < 32; ++k)
            if (kHigh[k] && kHigh[k] == cp) {
                out.push_back(static_cast<char>(0x80 + k));
                found = true;
            }
        if (!found) return std::nullopt;
    }
    return out;
}

char16_t ansiToUnicode(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    if (b < 0x80 || b > 0x9F) return b;
    return kHigh[b - 0x80] ? kHigh[b - 0x80] : 0xFFFD;
}

// U+FFFD is not in the table, so an undefined byte does not survive the trip out and back.
std::optional<char> unicodeToAnsi(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] && kHigh[i] == unit) return static_cast<char>(0x80 + i);
    return std::nullopt;
}

}  // namespace ui
