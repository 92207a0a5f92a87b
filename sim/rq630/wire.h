// The bridge's message format on the bulk pipes, both directions: a 10-byte
// header {0x10, 0x02, sequence, acknowledgement, kind, 0, payload length,
// checksum of bytes 0..7}, then the payload.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sim::rq630 {

inline constexpr size_t kHeaderSize = 10;
inline constexpr uint8_t kKindData = 0x01;
inline constexpr uint8_t kKindReliable = 0x02;
inline constexpr uint8_t kKindHeaderOnly = 0x20;
inline constexpr uint8_t kKindRetire = 0x40;
inline constexpr uint8_t kAckRestart = 0x80;
inline constexpr uint8_t kSeqMask = 0x7F;

// checksum = (2 * checksum + byte) mod 65536 over bytes 0..7.
uint16_t headerChecksum(std::span<const uint8_t> header8);

// Bytes on the wire for a payload: one more when header + payload would be an
// exact multiple of the 64-byte packet size.
size_t writtenLength(size_t payloadLength);

struct Header {
    uint8_t sequence = 0;
    uint8_t ack = 0;
    uint8_t kind = 0;
    uint8_t reserved = 0;
    uint16_t payloadLength = 0;
};

// Builds a whole message as it goes on the wire (padding byte included).
std::vector<uint8_t> buildMessage(const Header& h, std::span<const uint8_t> payload);

enum class ParseError { None, TooShort, BadMagic, BadChecksum, BadLength };

struct Parsed {
    ParseError error = ParseError::None;
    Header header;
    std::span<const uint8_t> payload;  // exactly payloadLength bytes
};

// Strict: the written length must be the payload length + 10, or + 11 when
// + 10 is a multiple of 64.
Parsed parseMessage(std::span<const uint8_t> wire);

// A little-endian LTV {length in words counting the type, type, data}.
struct Ltv {
    uint16_t length = 0;
    uint16_t type = 0;
    std::vector<uint16_t> data;
};
std::vector<uint8_t> encodeLtv(uint16_t type, std::span<const uint16_t> data);
std::vector<uint8_t> encodeLtvBytes(uint16_t type,
                                    std::span<const uint8_t> data);  // padded to even
// The LTV at the front of a payload whose 2L + 2 must equal the payload size.
std::optional<Ltv> decodeLtvExact(std::span<const uint8_t> payload);

}  // namespace sim::rq630
