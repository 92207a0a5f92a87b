/*
 * Couples one request's buffer with its two counts: construction zeroes both, then an answer or
 * read sets the done count on success and the needed count on failure.
 */
#include "driver/core/info_buffer.h"

#include <algorithm>

using namespace kern;

// A null buffer counts as length 0, so only an empty answer fits it.
InfoBuffer::InfoBuffer(PVOID buffer, ULONG length, ULONG* done, ULONG* needed)
    : data_(static_cast<uint8_t*>(buffer)),
      length_(buffer ? length : 0),
      done_(done),
      needed_(needed) {
    setDone(0);
    if (needed_) *needed_ = 0;
}

NDIS_STATUS InfoBuffer::answer(std::span<const uint8_t> value, NDIS_STATUS tooShort) {
    const auto size = static_cast<ULONG>(value.size());
    if (size > length_) return needs(size, tooShort);
    std::copy(value.begin(), value.end(), data_);
    setDone(size);
    return NDIS_STATUS_SUCCESS;
}

NDIS_STATUS InfoBuffer::answerU32(uint32_t value, NDIS_STATUS tooShort) {
    bytes::Builder b;
    b.u32(value);
    return answer(b, tooShort);
}

std::optional<uint32_t> InfoBuffer::u32(bool exact) {
    // Without exact, a 6-byte buffer passes: its first 4 bytes are read and 4 is reported.
    if (length_ < 4 || (exact && length_ != 4)) {
        needs(4);
        return std::nullopt;
    }
    bytes::Reader r(bytes());
    const uint32_t v = r.u32();
    setDone(4);
    return v;
}
