/*
 * Converts between bytes and 16-bit words, low byte first. packWords and unpackWords fill room the
 * caller provides, while wordsOf and bytesOf size a vector and call them. Single words at an
 * offset go through load16 and load32 for their bounds.
 */
#include "base/words.h"

#include <algorithm>

#include "base/bytes.h"

namespace bytes {

size_t packWords(std::span<const uint8_t> in, std::span<uint16_t> out) {
    // Five bytes into 2 words give n = 4; into 3 words n = 5, and the last high half is 0.
    const size_t n = std::min(in.size(), 2 * out.size());
    for (size_t i = 0; i < n; i += 2) {
        const uint8_t high = i + 1 < n ? in[i + 1] : 0;
        out[i / 2] = static_cast<uint16_t>(in[i] | high << 8);
    }
    return (n + 1) / 2;
}

size_t packText(std::string_view text, std::span<uint16_t> out) {
    return packWords({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, out);
}

std::vector<uint16_t> wordsOf(std::span<const uint8_t> in) {
    std::vector<uint16_t> out((in.size() + 1) / 2);
    packWords(in, out);
    return out;
}

size_t unpackWords(std::span<const uint16_t> in, std::span<uint8_t> out) {
    const size_t n = std::min(out.size(), 2 * in.size());
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(in[i / 2] >> (i % 2 ? 8 : 0));
    return n;
}

std::vector<uint8_t> bytesOf(std::span<const uint16_t> in) {
    std::vector<uint8_t> out(2 * in.size());
    unpackWords(in, out);
    return out;
}

uint16_t wordAt(std::span<const uint8_t> in, size_t at) {
    // load16 leaves v alone on a misfit, so this 0 becomes the answer.
    uint16_t v = 0;
    load16(in, at, v);
    return v;
}

uint32_t dwordAt(std::span<const uint8_t> in, size_t at) {
    uint32_t v = 0;
    load32(in, at, v);
    return v;
}

}  // namespace bytes
