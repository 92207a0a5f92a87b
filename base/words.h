// Bytes carried in 16-bit words, as the adapter's records carry texts, MAC
// addresses and byte lists: the first byte is the low half of the first word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace bytes {

// Packs the bytes into the words they cover; an odd last byte leaves the high
// half of its word 0. Bytes beyond the words' room are not packed, and words
// beyond the bytes are left as they are. Returns the words written.
size_t packWords(std::span<const uint8_t> in, std::span<uint16_t> out);
// The bytes packed into (size + 1) / 2 words.
std::vector<uint16_t> wordsOf(std::span<const uint8_t> in);

// Fills out with the words' bytes, at most 2 per word; returns the bytes
// written.
size_t unpackWords(std::span<const uint16_t> in, std::span<uint8_t> out);
// Every word's two bytes.
std::vector<uint8_t> bytesOf(std::span<const uint16_t> in);

}  // namespace bytes
