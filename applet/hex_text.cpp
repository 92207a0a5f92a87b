/*
 * Turns hex text into bytes pair by pair, stopping at the end of the shorter side.
 */
#include "applet/hex_text.h"

#include <algorithm>

#include "base/hex_digits.h"

namespace applet {

using bytes::hexDigitValue;

int HexToBytes(std::span<uint8_t> out, std::string_view text, size_t count) {
    count = std::min(count, text.size());
    for (size_t i = 0; i < count; i += 2) {
        const int high = hexDigitValue(text[i]);
        if (high < 0) return 0;
        if (i + 1 >= count) break;  // an odd last digit
        const int low = hexDigitValue(text[i + 1]);
        if (low < 0) return 0;
        if (i / 2 >= out.size()) break;
        // The digits 4 and F give 4 << 4 | 15, which is 0x4F.
        out[i / 2] = static_cast<uint8_t>(high << 4 | low);
    }
    return 1;
}

}  // namespace applet
