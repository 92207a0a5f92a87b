/*
 * Turns argument text into numbers, bytes and WEP keys, answering nullopt for text that does not
 * fit. keyArgument sorts its text by length and prefix and hands it to textKey or hexKey; hexKey
 * checks the digit count before hexBytes decodes into the key.
 */
#include "regcfg/arguments.h"

#include <algorithm>

#include "base/hex_digits.h"

namespace regcfg {

namespace {

constexpr size_t kShortKey = 5;
constexpr size_t kLongKey = 13;
static_assert(kLongKey <= kWepKeyBytes);

bool keyLength(size_t n) {
    return n == kShortKey || n == kLongKey;
}

}  // namespace

std::optional<unsigned> profileNumber(std::string_view text) {
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // Capping at every digit keeps long input from overflowing: "1000" goes 1, 10, 100, 100.
        value = std::min(value * 10 + static_cast<unsigned>(c - '0'), kBeyondProfiles);
    }
    return value;
}

std::optional<size_t> hexBytes(std::string_view digits, std::span<uint8_t> out) {
    if (digits.size() % 2 != 0 || digits.size() / 2 > out.size()) return std::nullopt;
    for (size_t i = 0; i < digits.size(); i += 2) {
        const int high = bytes::hexDigitValue(digits[i]);
        const int low = bytes::hexDigitValue(digits[i + 1]);
        // Bytes decoded before a bad digit stay in out, so its contents count only when a size is
        // returned.
        if (high < 0 || low < 0) return std::nullopt;
        out[i / 2] = static_cast<uint8_t>(high << 4 | low);
    }
    return digits.size() / 2;
}

std::optional<uint16_t> defaultKeyArgument(std::string_view text) {
    if (text.size() != 1 || text[0] < '1' || text[0] > '4') return std::nullopt;
    return static_cast<uint16_t>(text[0] - '1');
}

std::optional<EncryptionKey> textKey(std::string_view text) {
    if (!keyLength(text.size())) return std::nullopt;
    EncryptionKey key;
    key.length = static_cast<uint16_t>(text.size());
    std::copy(text.begin(), text.end(), key.bytes.begin());
    return key;
}

std::optional<EncryptionKey> hexKey(std::string_view digits) {
    // Halving rounds down, so 11 digits would pass as a 5-byte key without the parity test.
    if (!keyLength(digits.size() / 2) || digits.size() % 2 != 0) return std::nullopt;
    EncryptionKey key;
    const auto n = hexBytes(digits, key.bytes);
    if (!n) return std::nullopt;
    key.length = static_cast<uint16_t>(*n);
    return key;
}

std::optional<EncryptionKey> keyArgument(std::string_view text) {
    if (text.size() <= 1) return EncryptionKey{};
    // Length is tested before the prefix: "0x123" has five characters and becomes those five
    // bytes, not hexadecimal digits.
    if (keyLength(text.size())) return textKey(text);
    const bool hexPrefix = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hexPrefix && (text.size() == 2 + 2 * kShortKey || text.size() == 2 + 2 * kLongKey))
        return hexKey(text.substr(2));
    return std::nullopt;
}

}  // namespace regcfg
