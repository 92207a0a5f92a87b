#include "base/words.h"

#include <algorithm>

namespace bytes {

size_t packWords(std::span<const uint8_t> in, std::span<uint16_t> out) {
    const size_t n = std::min(in.size(), 2 * out.size());
    for (size_t i = 0; i < n; i += 2) {
        const uint8_t high = i + 1 < n ? in[i + 1] : 0;
        out[i / 2] = static_cast<uint16_t>(in[i] | high << 8);
    }
    return (n + 1) / 2;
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

}  // namespace bytes
