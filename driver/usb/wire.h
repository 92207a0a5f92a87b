// The 10-byte header every message carries in both directions:
// {0x10, 0x02, sequence, acknowledgement, kind, 0, u16 payload length,
// u16 checksum of bytes 0 to 7}, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr uint8_t kWireMagic0 = 0x10;
inline constexpr uint8_t kWireMagic1 = 0x02;
inline constexpr uint8_t kWireFiller = 0x7F;  // first byte of a filler the bridge sends
inline constexpr uint8_t kAckMask = 0x7F;
inline constexpr uint8_t kAckRestartRequest = 0x80;

// checksum = (2 * checksum + byte) mod 65536 over bytes 0 to 7.
uint16_t USBHeaderChecksum(std::span<const uint8_t> header8);

// Writes the header into the first 10 bytes (false when there are fewer).
bool USBBuildHeader(std::span<uint8_t> wire, uint8_t sequence, uint8_t kind,
                    uint16_t payloadLength);

struct WireHeader {
    uint8_t sequence = 0;
    uint8_t ack = 0;
    uint8_t kind = 0;
    uint16_t payloadLength = 0;
};

enum class WireCheck { Good, Filler, Bad };
// Checks a received message: magic bytes, checksum, and a length field that
// matches the bytes received less 10 or less 11.
WireCheck USBCheckHeader(std::span<const uint8_t> received, WireHeader* out);
