// Bytes carried in 16-bit words, as the adapter's records carry texts, MAC
// addresses and byte lists: the first byte is the low half of the first word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace bytes {

// Packs the bytes into the words they cover; an odd last byte leaves the high
// half of its word 0. Bytes beyond the words' room are not packed, and words
// beyond the bytes are left as they are. Returns the words written.
size_t packWords(std::span<const uint8_t> in, std::span<uint16_t> out);
// The same for the bytes of a text.
size_t packText(std::string_view text, std::span<uint16_t> out);
// The bytes packed into (size + 1) / 2 words.
std::vector<uint16_t> wordsOf(std::span<const uint8_t> in);

// Fills out with the words' bytes, at most 2 per word; returns the bytes
// written.
size_t unpackWords(std::span<const uint16_t> in, std::span<uint8_t> out);
// Every word's two bytes.
std::vector<uint8_t> bytesOf(std::span<const uint16_t> in);

// The little-endian word, or double word, at byte offset at; 0 when it does
// not lie wholly inside the bytes.
uint16_t wordAt(std::span<const uint8_t> in, size_t at);
uint32_t dwordAt(std::span<const uint8_t> in, size_t at);

// The halves of a word and of a double word, and the values they make.
constexpr uint8_t lowByte(uint16_t w) {
    return static_cast<uint8_t>(w);
}
constexpr uint8_t highByte(uint16_t w) {
    return static_cast<uint8_t>(w >> 8);
}
constexpr uint16_t lowWord(uint32_t v) {
    return static_cast<uint16_t>(v);
}
constexpr uint16_t highWord(uint32_t v) {
    return static_cast<uint16_t>(v >> 16);
}
constexpr uint32_t dwordOf(uint16_t low, uint16_t high) {
    return uint32_t{low} | uint32_t{high} << 16;
}
// The word with one half replaced.
constexpr uint16_t withLowByte(uint16_t w, uint8_t b) {
    return static_cast<uint16_t>((w & 0xFF00) | b);
}
constexpr uint16_t withHighByte(uint16_t w, uint8_t b) {
    return static_cast<uint16_t>(lowByte(w) | b << 8);
}

}  // namespace bytes
