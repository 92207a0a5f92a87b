// The monitor's one session with the driver and the request wrappers that
// every part of it goes through; each request's result becomes the card
// state. Plain functions of the user-interface thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "monitor/monitor.h"

namespace monitor {

void OpenSession(Monitor& m);
void CloseSession(Monitor& m);
void AbortSession(Monitor& m);

uint32_t Action(Monitor& m, uint16_t code);
// Reads record rid into buffer: bytes is the whole record asked for (length
// word, type word, data), even and 4 to 3004, and no more than the buffer
// holds; else 255, nothing sent. On success the length word handed back is
// at most bytes / 2 - 1.
uint32_t GetInfo(Monitor& m, uint16_t rid, std::span<uint16_t> buffer, size_t bytes);
template <size_t N>
uint32_t GetInfo(Monitor& m, uint16_t rid, std::array<uint16_t, N>& record) {
    return GetInfo(m, rid, record, N * 2);
}
uint32_t PutInfo(Monitor& m, std::span<const uint16_t> record);
// The record put straight to an attached driver, its result not looked at.
void PutInfoUnmapped(Monitor& m, std::span<const uint16_t> record);
uint32_t SendDiagMsg(Monitor& m, std::span<const uint8_t> frame);

uint32_t MapRequestResult(Monitor& m, uint32_t result, const std::string& requestName);
uint32_t ShowHardwareFault(Monitor& m, uint32_t code);
uint32_t ReadHWStatus(Monitor& m, std::array<uint8_t, read_size::HwStatusBytes>& block);

}  // namespace monitor
