/*
 * Builds and strictly parses bridge messages and the LTV records they carry. Builder and parser
 * share the checksum and the written-length rule, so a padded message reads back with its own
 * payload. The parser names the first check that fails: size, magic, checksum, then length.
 */
#include "sim/rq630/wire.h"

#include "base/bytes.h"

namespace sim::rq630 {

uint16_t headerChecksum(std::span<const uint8_t> header8) {
    uint16_t c = 0;
    for (size_t i = 0; i < 8 && i < header8.size(); ++i)
        c = static_cast<uint16_t>(2 * c + header8[i]);
    return c;
}

size_t writtenLength(size_t payloadLength) {
    const size_t n = payloadLength + kHeaderSize;
    // A 54-byte payload makes 64 bytes and is written as 65; a 53-byte one stays at 63.
    return n % 64 == 0 ? n + 1 : n;
}

std::vector<uint8_t> buildMessage(const Header& h, std::span<const uint8_t> payload) {
    bytes::Builder b(writtenLength(payload.size()));
    b.u8(0x10);
    b.u8(0x02);
    b.u8(h.sequence);
    b.u8(h.ack);
    b.u8(h.kind);
    b.u8(h.reserved);
    b.u16(static_cast<uint16_t>(payload.size()));
    // Only the first eight bytes are in the builder here, just what the sum covers.
    b.u16(headerChecksum(b.data()));
    b.put(payload);
    if (writtenLength(payload.size()) != b.size()) b.u8(0);
    return b.take();
}

Parsed parseMessage(std::span<const uint8_t> wire) {
    Parsed p;
    bytes::Reader r(wire);
    if (wire.size() < kHeaderSize) {
        p.error = ParseError::TooShort;
        return p;
    }
    const uint8_t m0 = r.u8(), m1 = r.u8();
    p.header.sequence = r.u8();
    p.header.ack = r.u8();
    p.header.kind = r.u8();
    p.header.reserved = r.u8();
    p.header.payloadLength = r.u16();
    const uint16_t sum = r.u16();
    if (m0 != 0x10 || m1 != 0x02) {
        p.error = ParseError::BadMagic;
    } else if (sum != headerChecksum(wire.first(8))) {
        p.error = ParseError::BadChecksum;
    } else if (wire.size() != writtenLength(p.header.payloadLength)) {
        p.error = ParseError::BadLength;
    } else {
        // A view into the caller's buffer, without the padding byte; the buffer must outlive it.
        p.payload = wire.subspan(kHeaderSize, p.header.payloadLength);
    }
    return p;
}

std::vector<uint8_t> encodeLtv(uint16_t type, std::span<const uint16_t> data) {
    bytes::Builder b;
    b.u16(static_cast<uint16_t>(data.size() + 1));
    b.u16(type);
    for (uint16_t w : data) b.u16(w);
    return b.take();
}

std::vector<uint8_t> encodeLtvBytes(uint16_t type, std::span<const uint8_t> data) {
    bytes::Builder b;
    // Five bytes round up to three words, so the length is 4 and one zero byte follows.
    const size_t words = (data.size() + 1) / 2;
    b.u16(static_cast<uint16_t>(words + 1));
    b.u16(type);
    b.put(data);
    if (data.size() % 2) b.u8(0);
    return b.take();
}

std::optional<Ltv> decodeLtvExact(std::span<const uint8_t> payload) {
    bytes::Reader r(payload);
    Ltv l;
    l.length = r.u16();
    l.type = r.u16();
    // The length counts the type, so 0 is refused before the subtraction below; a length of 3
    // needs 8 bytes.
    if (!r.ok() || l.length == 0 || size_t{l.length} * 2 + 2 != payload.size()) return std::nullopt;
    l.data.resize(l.length - 1);
    for (auto& w : l.data) w = r.u16();
    if (!r.ok()) return std::nullopt;
    return l;
}

}  // namespace sim::rq630
