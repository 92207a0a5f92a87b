/*
 * Converts a tool's request between its little-endian bytes and a UilRequest, and between a
 * UilRequest and an LTV record. The length check works on the raw buffer and belongs before the
 * other steps, since reading accepts a buffer with missing data bytes and fills the gap with
 * zeros. The functions share no state and report failure through their result.
 */
#include "adapter/shared/uil_request.h"

#include <algorithm>

bool readUilRequest(std::span<const uint8_t> buffer, UilRequest& into) {
    bytes::Reader r(buffer);
    const uint32_t handle = r.u32();
    const uint16_t status = r.u16();
    const uint16_t function = r.u16();
    const uint16_t length = r.u16();
    const uint16_t type = r.u16();
    // The head goes into locals first, and this one test covers all five reads, so a short buffer
    // leaves the caller's request unchanged.
    if (!r.ok()) return false;
    into.handle = handle;
    into.status = status;
    into.function = function;
    into.length = length;
    into.type = type;
    // A 20-byte buffer gives n = 8 and the other 8184 data bytes are cleared, so a reused request
    // keeps nothing from its last use. Bytes past 8204 are ignored.
    const size_t n = std::min(r.remaining(), kUilDataBytes);
    r.copy(std::span(into.data).first(n));
    std::fill(into.data.begin() + n, into.data.end(), 0);
    return true;
}

std::optional<UilRequest> readUilRequest(std::span<const uint8_t> buffer) {
    // Built inside the optional, so the request of over 8 KB is filled in place.
    std::optional<UilRequest> request(std::in_place);
    if (!readUilRequest(buffer, *request)) return std::nullopt;
    return request;
}

bool writeUilRequest(const UilRequest& request, std::span<uint8_t> buffer, size_t dataBytes) {
    dataBytes = std::min(dataBytes, kUilDataBytes);
    // Tested before the first write so that a failure changes nothing. The request's own length
    // word plays no part: dataBytes alone decides how much is written.
    if (buffer.size() < kUilDataOffset + dataBytes) return false;
    bytes::Writer w(buffer);
    w.u32(request.handle);
    w.u16(request.status);
    w.u16(request.function);
    w.u16(request.length);
    w.u16(request.type);
    w.put(std::span(request.data).first(dataBytes));
    return w.ok();
}

UilLengthCheck checkUilRequestLength(std::span<const uint8_t> buffer) {
    if (buffer.size() < kUilDataOffset) return {false, static_cast<uint32_t>(kUilDataOffset)};
    uint16_t function = 0;
    uint16_t length = 0;
    bytes::load16(buffer, kUilFunctionOffset, function);
    bytes::load16(buffer, kUilLengthOffset, length);

    // The largest length, 65535, gives 131072, which fits 32 bits but not 16.
    const uint32_t words = 2u * length + 2;
    if (words > (buffer.size() & 0xFFFF)) return {false, words};

    const bool record = function == UIL_FUNC_GET_INFO || function == UIL_FUNC_PUT_INFO;
    // The word rule leaves out the 8 bytes before the length word. A get with length 5 passes that
    // rule with 12 bytes but needs 20 here.
    if (record && kUilWrittenBase + 2u * length > buffer.size())
        return {false, static_cast<uint32_t>(kUilWrittenBase + 2u * length)};

    // The word rule above lets a message of up to (size - 2) / 2 bytes through,
    // which runs past a buffer shorter than 22 bytes.
    if (function == UIL_FUNC_SEND_DIAG_MSG && kUilDataOffset + length > buffer.size())
        return {false, static_cast<uint32_t>(kUilDataOffset + length)};

    return {true, 0};
}

std::optional<LTV> uilRequestRecord(const UilRequest& request) {
    if (request.length > kUilMaxLength) return std::nullopt;
    // Must come before the subtraction below, where a length of 0 would wrap to a huge word count.
    if (request.length == 0) return LTV::notAvailable(request.type);
    LTV record{request.type, std::vector<uint16_t>(request.length - 1u), true};
    bytes::Reader r(request.data);
    for (auto& w : record.words) w = r.u16();
    return record;
}

bool uilRequestSetRecord(UilRequest& request, const LTV& record) {
    // Checked before anything is stored, so a refused record leaves the request whole. On success,
    // data bytes past the new record keep their old values.
    if (!ltvFits(record, kUilDataBytes / 2)) return false;
    bytes::Writer w(request.data);
    for (uint16_t v : record.words) w.u16(v);
    request.length = record.length();
    request.type = record.type;
    return true;
}
