/*
 * Implements the out-of-line part of the byte cursors. Reader and Writer accesses pass through
 * need() or room() before a byte is touched, and seek() tests its own target, so a misfit clears
 * ok_ and stays inside the span. Builder's appends grow its vector instead.
 */
#include "base/bytes.h"

#include <cstring>

namespace bytes {

uint16_t Reader::u16be() {
    if (!need(2)) return 0;
    const uint16_t v = static_cast<uint16_t>((data_[pos_] << 8) | data_[pos_ + 1]);
    pos_ += 2;
    return v;
}

uint32_t Reader::u32be() {
    const uint32_t hi = u16be();
    const uint32_t lo = u16be();
    // With 3 bytes left the high half reads and the low half fails; testing ok_ returns 0 instead
    // of half a value.
    return ok_ ? (hi << 16) | lo : 0;
}

std::span<const uint8_t> Reader::take(size_t n) {
    if (!need(n)) return {};
    auto s = data_.subspan(pos_, n);
    pos_ += n;
    return s;
}

void Reader::copy(std::span<uint8_t> out) {
    auto s = take(out.size());
    // An empty span may hold a null pointer, which memcpy must not get even for zero bytes.
    if (ok_ && !s.empty()) std::memcpy(out.data(), s.data(), s.size());
    if (!ok_) std::memset(out.data(), 0, out.size());
}

bool Reader::skip(size_t n) {
    if (!need(n)) return false;
    pos_ += n;
    return true;
}

bool Reader::seek(size_t pos) {
    // A position equal to the size is allowed and leaves nothing to read; seeking does not revive
    // a failed reader.
    if (!ok_ || pos > data_.size()) {
        ok_ = false;
        return false;
    }
    pos_ = pos;
    return true;
}

Reader Reader::sub(size_t n) {
    auto s = take(n);
    Reader r(s);
    // A new reader over the empty span would start out ok, so the failure is handed on.
    if (!ok_) r.ok_ = false;
    return r;
}

void Writer::u16be(uint16_t v) {
    if (!room(2)) return;
    dest_[pos_++] = static_cast<uint8_t>(v >> 8);
    dest_[pos_++] = static_cast<uint8_t>(v);
}

void Writer::u32be(uint32_t v) {
    // Asking for all 4 bytes first keeps the high half from being written alone when only 2 or 3
    // are left.
    if (!room(4)) return;
    u16be(static_cast<uint16_t>(v >> 16));
    u16be(static_cast<uint16_t>(v));
}

void Writer::put(std::span<const uint8_t> data) {
    if (!room(data.size())) return;
    if (!data.empty()) std::memcpy(dest_.data() + pos_, data.data(), data.size());
    pos_ += data.size();
}

void Writer::text(std::string_view s) {
    put({reinterpret_cast<const uint8_t*>(s.data()), s.size()});
}

void Writer::zeros(size_t n) {
    if (!room(n)) return;
    if (n) std::memset(dest_.data() + pos_, 0, n);
    pos_ += n;
}

bool Writer::seek(size_t pos) {
    if (!ok_ || pos > dest_.size()) {
        ok_ = false;
        return false;
    }
    pos_ = pos;
    return true;
}

void Builder::u16(uint16_t v) {
    out_.push_back(static_cast<uint8_t>(v));
    out_.push_back(static_cast<uint8_t>(v >> 8));
}

void Builder::u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
}

void Builder::u16be(uint16_t v) {
    out_.push_back(static_cast<uint8_t>(v >> 8));
    out_.push_back(static_cast<uint8_t>(v));
}

void Builder::u32be(uint32_t v) {
    u16be(static_cast<uint16_t>(v >> 16));
    u16be(static_cast<uint16_t>(v));
}

void Builder::patch16(size_t at, uint16_t v) {
    if (at + 2 > out_.size()) return;
    out_[at] = static_cast<uint8_t>(v);
    out_[at + 1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace bytes
