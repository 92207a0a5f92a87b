// The private request a tool hands the driver, and that the driver rewrites
// in place: 32-bit handle, 16-bit status, 16-bit function, then one record
// (length word, type word, up to 8192 value bytes); 8204 bytes in all,
// little-endian. For an action the type word holds the action code; for a
// diagnostic message the length word counts the message's bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "adapter/shared/ltv.h"
#include "adapter/shared/uil_codes.h"

inline constexpr size_t kUilHandleOffset = 0;
inline constexpr size_t kUilStatusOffset = 4;
inline constexpr size_t kUilFunctionOffset = 6;
inline constexpr size_t kUilLengthOffset = 8;
inline constexpr size_t kUilTypeOffset = 10;
inline constexpr size_t kUilDataOffset = 12;
inline constexpr size_t kUilDataBytes = 8192;
inline constexpr size_t kUilRequestBytes = 8204;
// The longest record that fits: the type word and 4096 value words.
inline constexpr uint16_t kUilMaxLength = 4097;
// What the driver counts as written before the record's own bytes: handle,
// status, function and the length word.
inline constexpr size_t kUilWrittenBase = 10;

static_assert(kUilDataOffset == kUilTypeOffset + 2 && kUilTypeOffset == kUilLengthOffset + 2);
static_assert(kUilDataOffset + kUilDataBytes == kUilRequestBytes);
static_assert(kUilMaxLength == 1 + kUilDataBytes / 2);
static_assert(kUilWrittenBase == kUilTypeOffset);

struct UilRequest {
    uint32_t handle = 0;
    uint16_t status = 0;
    uint16_t function = 0;
    uint16_t length = 0;  // record length in words, or a diagnostic message's bytes
    uint16_t type = 0;    // record type, action code or message type
    std::array<uint8_t, kUilDataBytes> data{};
};

// Reads a request from the bytes it arrived in: the 12-byte head and as many
// data bytes as are there (at most 8192; the rest read as zeros). nullopt
// when the head is not all there.
std::optional<UilRequest> readUilRequest(std::span<const uint8_t> buffer);
// The same into a request the caller has: false, and into untouched, when
// the head is not all there.
bool readUilRequest(std::span<const uint8_t> buffer, UilRequest& into);

// Writes the head and the first dataBytes data bytes (at most 8192). False,
// and nothing written, when they do not fit the buffer.
bool writeUilRequest(const UilRequest& request, std::span<uint8_t> buffer,
                     size_t dataBytes = kUilDataBytes);

// The length rules a request must pass before anything in it is used or
// anything is written back. When it fails, bytesNeeded is what the caller
// reports as needed.
struct UilLengthCheck {
    bool ok;
    uint32_t bytesNeeded;
};
// - the buffer holds the 12-byte head;
// - 2 * length + 2 is within the buffer length's low 16 bits;
// - a get or a put ends inside the buffer (10 + 2 * length bytes);
// - a diagnostic message's bytes lie inside the buffer (12 + length).
UilLengthCheck checkUilRequestLength(std::span<const uint8_t> buffer);

// The record of a get or a put: length word, type and length - 1 value
// words; a length word of 0 gives a record marked not available. nullopt when
// the length word claims more than the request can hold.
std::optional<LTV> uilRequestRecord(const UilRequest& request);

// Puts a record into the request's length word, type word and data. False,
// and the request left as it was, when the record does not fit.
bool uilRequestSetRecord(UilRequest& request, const LTV& record);
