// The one bounds-checked reader and writer for every wire and record format.
//
// Both are sticky: the first read or write that does not fit marks the
// object failed, yields zeros (reads) or writes nothing (writes), and every
// later call fails too, so a parser checks ok() once at the end instead of
// after every field. Lengths taken from outside go through need() or sub(),
// never through arithmetic at the call site.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace bytes {

class Reader {
  public:
    Reader() = default;
    explicit Reader(std::span<const uint8_t> data) : data_(data) {}

    bool ok() const { return ok_; }
    size_t position() const { return pos_; }
    size_t remaining() const { return ok_ ? data_.size() - pos_ : 0; }
    size_t size() const { return data_.size(); }
    // True when n more bytes are there; marks the reader failed otherwise.
    bool need(size_t n) {
        if (!ok_ || n > data_.size() - pos_) {
            ok_ = false;
            return false;
        }
        return true;
    }

    // Inline: records and frames are read field by field on every request.
    uint8_t u8() { return need(1) ? data_[pos_++] : 0; }
    uint16_t u16() {  // little-endian
        if (!need(2)) return 0;
        const uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    uint32_t u32() {
        const uint32_t lo = u16();
        const uint32_t hi = u16();
        return ok_ ? lo | (hi << 16) : 0;
    }
    uint16_t u16be();
    uint32_t u32be();
    std::span<const uint8_t> take(size_t n);  // empty on failure
    void copy(std::span<uint8_t> out);        // exactly out.size() bytes
    bool skip(size_t n);
    bool seek(size_t pos);
    // A reader over the next n bytes; this reader moves past them.
    Reader sub(size_t n);
    std::span<const uint8_t> rest() const {
        return ok_ ? data_.subspan(pos_) : std::span<const uint8_t>{};
    }
    // Marks the reader failed, for a parser that refuses what it read.
    void fail() { ok_ = false; }

  private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Writes into a fixed destination.
class Writer {
  public:
    explicit Writer(std::span<uint8_t> dest) : dest_(dest) {}

    bool ok() const { return ok_; }
    size_t position() const { return pos_; }
    size_t remaining() const { return ok_ ? dest_.size() - pos_ : 0; }
    std::span<uint8_t> written() const { return dest_.first(pos_); }

    void u8(uint8_t v) {
        if (room(1)) dest_[pos_++] = v;
    }
    void u16(uint16_t v) {  // little-endian
        if (!room(2)) return;
        dest_[pos_++] = static_cast<uint8_t>(v);
        dest_[pos_++] = static_cast<uint8_t>(v >> 8);
    }
    void u32(uint32_t v) {
        if (!room(4)) return;
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void u16be(uint16_t v);
    void u32be(uint32_t v);
    void put(std::span<const uint8_t> data);
    void text(std::string_view s);  // the bytes of s, no terminator
    void zeros(size_t n);
    bool seek(size_t pos);
    // Marks the writer failed, for a caller that refuses what it was given.
    void fail() { ok_ = false; }

  private:
    bool room(size_t n) {
        if (!ok_ || n > dest_.size() - pos_) {
            ok_ = false;
            return false;
        }
        return true;
    }
    std::span<uint8_t> dest_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Appends to a growable buffer; never fails.
class Builder {
  public:
    // Room for a small message at once, or for the size the caller knows:
    // most are built field by field, and growing from nothing moved them
    // several times.
    explicit Builder(size_t room = 64) { out_.reserve(room); }
    void u8(uint8_t v) { out_.push_back(v); }
    void u16(uint16_t v);
    void u32(uint32_t v);
    void u16be(uint16_t v);
    void u32be(uint32_t v);
    void put(std::span<const uint8_t> data) { out_.insert(out_.end(), data.begin(), data.end()); }
    void text(std::string_view s) { out_.insert(out_.end(), s.begin(), s.end()); }
    void zeros(size_t n) { out_.insert(out_.end(), n, 0); }
    // Room for n bytes in all, so that a large buffer is not moved as it grows.
    void reserve(size_t n) { out_.reserve(n); }
    size_t size() const { return out_.size(); }
    // Patches a little-endian word already written.
    void patch16(size_t at, uint16_t v);
    const std::vector<uint8_t>& data() const { return out_; }
    std::vector<uint8_t> take() { return std::move(out_); }

  private:
    std::vector<uint8_t> out_;
};

// Fixed-offset access for layouts read in place; false (and nothing done)
// when the field does not lie wholly inside the span.
inline bool load16(std::span<const uint8_t> s, size_t at, uint16_t& v) {
    if (at > s.size() || s.size() - at < 2) return false;
    v = static_cast<uint16_t>(s[at] | (s[at + 1] << 8));
    return true;
}
inline bool load32(std::span<const uint8_t> s, size_t at, uint32_t& v) {
    if (at > s.size() || s.size() - at < 4) return false;
    v = uint32_t(s[at]) | uint32_t(s[at + 1]) << 8 | uint32_t(s[at + 2]) << 16 |
        uint32_t(s[at + 3]) << 24;
    return true;
}
inline bool store16(std::span<uint8_t> s, size_t at, uint16_t v) {
    if (at > s.size() || s.size() - at < 2) return false;
    s[at] = static_cast<uint8_t>(v);
    s[at + 1] = static_cast<uint8_t>(v >> 8);
    return true;
}
inline bool store32(std::span<uint8_t> s, size_t at, uint32_t v) {
    if (at > s.size() || s.size() - at < 4) return false;
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return true;
}

}  // namespace bytes
