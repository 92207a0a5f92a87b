/*
 * Scrambles record bytes into printable text and back. Each byte is XORed with a mask made from
 * the key byte and its position, then every three bytes are spread over four 6-bit characters.
 * Both directions must use the same key string, mask and bit order, or stored text no longer
 * decodes to the record it came from.
 */
#include "adapter/shared/wep_code.h"

#include <algorithm>

namespace {

// 3 * 102 / 4 rounds down to 76, and the assertion confirms that 76 bytes scramble into 102
// characters again.
constexpr size_t kRecordBytes = 3 * kEncryptionTextChars / 4;
static_assert(wepCodeChars(kRecordBytes) == kEncryptionTextChars);

// The mask drops higher bits, so callers may pass shifted values as they are. 0 becomes 0x26 and
// 63 becomes 0x65.
char sixBits(unsigned v) {
    return static_cast<char>((v & 0x3F) + kEncryptionTextFirst);
}

unsigned value(char c) {
    return (static_cast<uint8_t>(c) - kEncryptionTextFirst) & 0x3F;
}

}  // namespace

uint8_t cryptKeyByte(std::string_view key) {
    uint8_t k = 0;
    for (char ch : key) {
        const auto c = static_cast<uint8_t>(ch);
        // The sum is cut to 8 bits at each step, and the order of characters matters. For "AB", 65
        // gives 130, then (130 ^ 66) + 66 = 258 becomes 2. An empty key gives 0.
        k = static_cast<uint8_t>((k ^ c) + c);
    }
    return k;
}

size_t WEPCode(std::string_view key, std::span<char> text, std::span<const uint8_t> record) {
    const size_t chars = wepCodeChars(record.size());
    if (text.size() < chars + 1) {
        if (!text.empty()) text[0] = 0;
        return 0;
    }
    const uint8_t k = cryptKeyByte(key);
    // k + j wraps at 256. The position in the mask makes equal record bytes come out differently.
    auto x = [&](size_t j) -> unsigned { return record[j] ^ static_cast<uint8_t>(k + j); };

    size_t out = 0;
    for (size_t j = 0; j < record.size(); j += 3) {
        const size_t n = std::min<size_t>(3, record.size() - j);
        const unsigned b0 = x(j);
        const unsigned b1 = n > 1 ? x(j + 1) : 0;
        const unsigned b2 = n > 2 ? x(j + 2) : 0;
        // Masked bytes 0x12, 0x34, 0x56 give the 6-bit values 4, 35, 17, 22. A 76-byte record ends
        // with a group of one byte, which gives two characters.
        text[out++] = sixBits(b0 >> 2);
        text[out++] = sixBits((b0 << 4) | (b1 >> 4));
        if (n > 1) text[out++] = sixBits((b1 << 2) | (b2 >> 6));
        if (n > 2) text[out++] = sixBits(b2);
    }
    text[out] = 0;
    return out;
}

bool IsEncryptionText(std::string_view text) {
    return text.size() == kEncryptionTextChars && std::all_of(text.begin(), text.end(), [](char c) {
               return c >= kEncryptionTextFirst && c <= kEncryptionTextLast;
           });
}

size_t WEPDecode(std::string_view key, std::span<uint8_t> record, std::string_view text) {
    // value() masks its result and would turn a character outside the range into some valid
    // number, so the text is checked first.
    if (!IsEncryptionText(text) || record.size() < kRecordBytes) return 0;
    const uint8_t k = cryptKeyByte(key);

    size_t out = 0;
    auto store = [&](unsigned b) {
        // XOR undoes itself, so this is the mask WEPCode used, with out as the position. The cast
        // drops bits that belong to the previous byte.
        record[out] = static_cast<uint8_t>(b ^ static_cast<uint8_t>(k + out));
        ++out;
    };
    // A group of r characters gives r - 1 bytes; only the last group is short.
    for (size_t i = 0; i < text.size(); i += 4) {
        const size_t r = std::min<size_t>(4, text.size() - i);
        const unsigned v0 = value(text[i]);
        const unsigned v1 = r > 1 ? value(text[i + 1]) : 0;
        const unsigned v2 = r > 2 ? value(text[i + 2]) : 0;
        const unsigned v3 = r > 3 ? value(text[i + 3]) : 0;
        if (r > 1) store((v0 << 2) | (v1 >> 4));
        if (r > 2) store((v1 << 4) | (v2 >> 2));
        if (r > 3) store((v2 << 6) | v3);
    }
    return out;
}
