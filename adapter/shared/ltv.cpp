/*
 * Moves records between LTV objects and their serialized form, and between value words and plain
 * bytes. Reading and writing check the whole size first, so a refused record is neither allocated
 * nor partly written.
 */
#include "adapter/shared/ltv.h"

#include <algorithm>

bool ltvFits(const LTV& record, size_t maxValueWords) {
    return record.words.size() <= std::min(maxValueWords, kLtvMaxValueWords) &&
           (record.available || record.words.empty());
}

std::optional<LTV> readLtv(bytes::Reader& r, size_t maxValueWords) {
    const uint16_t length = r.u16();
    const uint16_t type = r.u16();
    if (!r.ok()) return std::nullopt;
    if (length == 0) return LTV::notAvailable(type);
    // Length 1 is a present record with no value words, unlike length 0.
    const size_t count = length - 1u;
    // Checked before anything is allocated: a hostile length costs nothing.
    if (count > maxValueWords || !r.need(2 * count)) {
        r.fail();
        return std::nullopt;
    }
    LTV record{type, std::vector<uint16_t>(count), true};
    for (auto& w : record.words) w = r.u16();
    return record;
}

bool writeLtv(bytes::Writer& w, const LTV& record) {
    // The 4 bytes are the length and type words; a 3-word value needs 4 + 6 = 10.
    if (!ltvFits(record) || w.remaining() < 4 + 2 * record.words.size()) {
        w.fail();  // nothing written
        return false;
    }
    w.u16(record.length());
    w.u16(record.type);
    for (uint16_t v : record.words) w.u16(v);
    return w.ok();
}

bool writeLtv(bytes::Builder& b, const LTV& record) {
    if (!ltvFits(record)) return false;
    b.u16(record.length());
    b.u16(record.type);
    for (uint16_t v : record.words) b.u16(v);
    return true;
}

LTV ltvFromBytes(uint16_t type, std::span<const uint8_t> value) {
    // Bytes 01 02 03 make (3 + 1) / 2 = 2 words, 0x0201 and 0x0003.
    LTV record{type, std::vector<uint16_t>((value.size() + 1) / 2), true};
    for (size_t i = 0; i < value.size(); ++i)
        record.words[i / 2] |= static_cast<uint16_t>(value[i] << (i % 2 ? 8 : 0));
    return record;
}

// The padding comes back too: 3 bytes packed by ltvFromBytes return as 4.
std::vector<uint8_t> ltvValueBytes(const LTV& record) {
    std::vector<uint8_t> out;
    out.reserve(2 * record.words.size());
    for (uint16_t v : record.words) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    return out;
}
