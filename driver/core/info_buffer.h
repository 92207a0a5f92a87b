// The information buffer of one query or set and its two byte counts, as
// the request handlers answer through them. Answers are built with the
// byte writer and copied in only when the buffer holds them whole.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "base/bytes.h"
#include "platform/kernel/ndis.h"

class InfoBuffer {
  public:
    // The counts start at 0; either may be null.
    InfoBuffer(kern::PVOID buffer, kern::ULONG length, kern::ULONG* done, kern::ULONG* needed);

    kern::ULONG length() const { return length_; }
    std::span<const uint8_t> bytes() const { return {data_, data_ ? length_ : 0}; }

    // Queries. The whole answer, bytes written its size; a buffer too small
    // gets nothing and tooShort, with the size as bytes needed.
    kern::NDIS_STATUS answer(std::span<const uint8_t> value,
                             kern::NDIS_STATUS tooShort = kern::NDIS_STATUS_INVALID_LENGTH);
    kern::NDIS_STATUS answer(const bytes::Builder& value,
                             kern::NDIS_STATUS tooShort = kern::NDIS_STATUS_INVALID_LENGTH) {
        return answer(value.data(), tooShort);
    }
    kern::NDIS_STATUS answerU32(uint32_t value,
                                kern::NDIS_STATUS tooShort = kern::NDIS_STATUS_INVALID_LENGTH);
    // Sets. The 32-bit value of a set that must carry one (at least 4 bytes,
    // or exactly 4 when exact): bytes read 4; nullopt with bytes needed 4.
    std::optional<uint32_t> u32(bool exact = false);

    void setDone(kern::ULONG n) {
        if (done_) *done_ = n;
    }
    kern::NDIS_STATUS needs(kern::ULONG n,
                            kern::NDIS_STATUS status = kern::NDIS_STATUS_INVALID_LENGTH) {
        if (needed_) *needed_ = n;
        return status;
    }

  private:
    uint8_t* data_;
    kern::ULONG length_;
    kern::ULONG* done_;
    kern::ULONG* needed_;
};
