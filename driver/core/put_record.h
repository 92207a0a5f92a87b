// The core's one-off puts through the control layer.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "driver/cxf/cxf.h"

// {words.size() + 1, type, words}; the control layer's result.
uint16_t putRecord(IFB& ifb, uint16_t type, std::initializer_list<uint16_t> words);
// A kept record as it stands (length word first).
uint16_t putKept(IFB& ifb, std::span<const uint16_t> record);

// The control layer's error word (record 0x0834): set or clear bits.
inline constexpr uint16_t kErrorBadKeyRecord = 0x0001;
inline constexpr uint16_t kErrorNotConfigured = 0x0002;
inline constexpr uint16_t kErrorApDownload = 0x0008;
void setErrorBits(IFB& ifb, uint16_t bits);
void clearErrorBits(IFB& ifb, uint16_t bits);
