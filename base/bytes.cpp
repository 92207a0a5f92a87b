#include "base/bytes.h"

#include <cstring>

namespace bytes {

bool Reader::need(size_t n) {
    if (!ok_ || n > data_.size() - pos_) {
        ok_ = false;
        return false;
    }
    return true;
}

uint8_t Reader::u8() {
    if (!need(1)) return 0;
    return data_[pos_++];
}

uint16_t Reader::u16() {
    if (!need(2)) return 0;
    const uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

uint32_t Reader::u32() {
    const uint32_t lo = u16();
    const uint32_t hi = u16();
    return ok_ ? lo | (hi << 16) : 0;
}

uint16_t Reader::u16be() {
    if (!need(2)) return 0;
    const uint16_t v = static_cast<uint16_t>((data_[pos_] << 8) | data_[pos_ + 1]);
    pos_ += 2;
    return v;
}

uint32_t Reader::u32be() {
    const uint32_t hi = u16be();
    const uint32_t lo = u16be();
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
    if (ok_ && !s.empty()) std::memcpy(out.data(), s.data(), s.size());
    if (!ok_) std::memset(out.data(), 0, out.size());
}

bool Reader::skip(size_t n) {
    if (!need(n)) return false;
    pos_ += n;
    return true;
}

bool Reader::seek(size_t pos) {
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
    if (!ok_) r.ok_ = false;
    return r;
}

bool Writer::room(size_t n) {
    if (!ok_ || n > dest_.size() - pos_) {
        ok_ = false;
        return false;
    }
    return true;
}

void Writer::u8(uint8_t v) {
    if (room(1)) dest_[pos_++] = v;
}

void Writer::u16(uint16_t v) {
    if (!room(2)) return;
    dest_[pos_++] = static_cast<uint8_t>(v);
    dest_[pos_++] = static_cast<uint8_t>(v >> 8);
}

void Writer::u32(uint32_t v) {
    if (!room(4)) return;
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
}

void Writer::u16be(uint16_t v) {
    if (!room(2)) return;
    dest_[pos_++] = static_cast<uint8_t>(v >> 8);
    dest_[pos_++] = static_cast<uint8_t>(v);
}

void Writer::u32be(uint32_t v) {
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

bool load16(std::span<const uint8_t> s, size_t at, uint16_t& v) {
    if (at > s.size() || s.size() - at < 2) return false;
    v = static_cast<uint16_t>(s[at] | (s[at + 1] << 8));
    return true;
}

bool load32(std::span<const uint8_t> s, size_t at, uint32_t& v) {
    uint16_t lo, hi;
    if (at > s.size() || s.size() - at < 4) return false;
    load16(s, at, lo);
    load16(s, at + 2, hi);
    v = lo | (static_cast<uint32_t>(hi) << 16);
    return true;
}

bool store16(std::span<uint8_t> s, size_t at, uint16_t v) {
    if (at > s.size() || s.size() - at < 2) return false;
    s[at] = static_cast<uint8_t>(v);
    s[at + 1] = static_cast<uint8_t>(v >> 8);
    return true;
}

bool store32(std::span<uint8_t> s, size_t at, uint32_t v) {
    if (at > s.size() || s.size() - at < 4) return false;
    store16(s, at, static_cast<uint16_t>(v));
    store16(s, at + 2, static_cast<uint16_t>(v >> 16));
    return true;
}

}  // namespace bytes
