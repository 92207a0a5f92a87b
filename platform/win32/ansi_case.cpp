/*
 * Folds case by fixed byte ranges and four single cases, so the result does not depend on the
 * process locale. The string overload and the comparison both go through the one-byte function, so
 * two names compare equal exactly when their folded texts are identical.
 */
#include "platform/win32/ansi_case.h"

#include <cstdint>

namespace win32 {

char upperAnsi(char c) {
    // Unsigned, because a plain char may be negative above 0x7F and would then miss the ranges
    // below.
    const auto b = static_cast<uint8_t>(c);
    if (b >= 'a' && b <= 'z') return static_cast<char>(b - 0x20);
    // à..þ to À..Þ, except ÷ (0xF7), which is no letter.
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<char>(b - 0x20);
    switch (b) {
        case 0x9A:
            return static_cast<char>(0x8A);  // š Š
        case 0x9C:
            return static_cast<char>(0x8C);  // œ Œ
        case 0x9E:
            return static_cast<char>(0x8E);  // ž Ž
        case 0xFF:
            return static_cast<char>(0x9F);  // ÿ Ÿ
        default:
            return c;
    }
}

std::string upperAnsi(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upperAnsi(c);
    return out;
}

bool equalsIgnoreCaseAnsi(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upperAnsi(a[i]) != upperAnsi(b[i])) return false;
    return true;
}

}  // namespace win32
