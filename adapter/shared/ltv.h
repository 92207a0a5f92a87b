// The record in which every adapter setting and status travels: a length
// word (in words, counting the type word), the record type, the value words.
// Length 0 in an answer means the record is not available.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/bytes.h"

// The largest value a length word can describe: 0xFFFF words, the type word
// among them.
inline constexpr size_t kLtvMaxValueWords = 0xFFFE;

struct LTV {
    uint16_t type = 0;
    std::vector<uint16_t> words;  // the value, after the type word
    bool available = true;        // false: the length word 0 of an answer; words then empty

    // The length word as it is written: the type word and the value words.
    uint16_t length() const {
        return available ? static_cast<uint16_t>(words.size() + 1) : uint16_t{0};
    }
    static LTV notAvailable(uint16_t type) { return LTV{type, {}, false}; }
    bool operator==(const LTV&) const = default;
};

// True when a length word describes the record and it has at most
// maxValueWords value words (a record marked not available has none).
bool ltvFits(const LTV& record, size_t maxValueWords = kLtvMaxValueWords);

// Reads one record at the reader's position: length word, type word and
// length - 1 value words (none for length 0 or 1). A record whose words are
// not all there, or that has more than maxValueWords value words, is refused:
// nullopt, and the reader is marked failed.
std::optional<LTV> readLtv(bytes::Reader& r, size_t maxValueWords = kLtvMaxValueWords);

// Writes length word, type word and value words; false (the writer marked
// failed) when the record has more words than a length word can count or the
// destination has no room.
bool writeLtv(bytes::Writer& w, const LTV& record);
bool writeLtv(bytes::Builder& b, const LTV& record);

// A value given as bytes, packed little-endian into words; an odd last byte
// is padded with 0.
LTV ltvFromBytes(uint16_t type, std::span<const uint8_t> value);
// The value words as bytes, little-endian (2 per word).
std::vector<uint8_t> ltvValueBytes(const LTV& record);
