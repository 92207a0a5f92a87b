// Record requests to the adapter over USB: one get or put of one record at a
// time per adapter, the read cache that answers gets while the bridge has
// retired its bulk reads, the diagnostic-frame send and the link status the
// dispatch keeps. This is what the control layer calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "adapter/shared/ltv.h"

struct USBDevice;

// Results: the control layer's own codes (0, 4, 5, 6, 8), which reach the
// tools unchanged.
namespace usbresult {
inline constexpr uint16_t kSuccess = 0;
inline constexpr uint16_t kTimeOut = 4;
inline constexpr uint16_t kNoNic = 5;
inline constexpr uint16_t kBusy = 6;
inline constexpr uint16_t kLength = 8;
}  // namespace usbresult

// The most value words one request carries: its message must stay below the
// 2048 bytes of a pool message.
inline constexpr size_t kUsbRequestMaxWords = 1020;

// One record request, answered or timed out.
// - A put passes the value words and no answer.
// - A get passes no words (or the parameter words of 0x0801, 0x0802, 0x0806)
//   and the answer record, whose length() on entry is the caller's room in
//   words (the type word counted). On 0 it holds the answer's type and words
//   (an answer of length 0, "not available", comes back as {1, type}); on 8
//   the answer was longer: the words keep their count and hold the answer
//   cut to it.
// Results: 0; 4 no answer after the retries (a request is sent up to six
// times; after six time-outs in a row, once, until one succeeds); 5 the
// record is refused (0x0903) or the device is closed, stopped or suspended;
// 6 no free message, or a get at raised level; 8 more than
// kUsbRequestMaxWords words, or the answer did not fit.
// At passive level the call waits for the answer; at dispatch level only a
// put can be sent, and it returns 0 once queued (6 while another request is
// outstanding). Requests of one adapter are served one at a time.
uint16_t USBRequest(USBDevice* device, uint16_t type, std::span<const uint16_t> data, LTV* answer);

// Queues the bytes as a diagnostic frame (record 0x0700 with a leading zero
// word, sent as a data message). 0 when queued or sent; 6 without a device or
// a free message, or when the transport refused it; 8 when the bytes do not
// fit one message. Any level up to dispatch.
uint16_t USBSendDiag(USBDevice* device, std::span<const uint8_t> bytes);

// The last link-status value the adapter sent (record 0xF200), cleared by
// the same exchange; 0 when none came since the last call.
uint16_t USBTakeLinkStatus(USBDevice* device);

// The board-information descriptor the bridge gave at start: a 16-bit byte
// count, then the board and boot-loader records (0x0880 to 0x0884) back to
// back, cut to the smallest of that count, the bytes received and 252. Empty
// when the device has none. Valid until the device is destroyed.
std::span<const uint8_t> USBBoardInfo(const USBDevice* device);
