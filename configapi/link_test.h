// The link test the library runs to learn an access point's name: a test
// frame to the access point, and its reply, which carries the name.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "adapter/shared/link_test_frame.h"
#include "configapi/scan_list.h"

// The test frame as it is sent: an 802.3 frame with length field 66, of
// which the first 64 bytes of data go out.
inline constexpr size_t kLinkTestFrameBytes = 78;
// The reply as the driver queues it, length word and type included.
inline constexpr uint16_t kLinkTestReplyLength = 64;
// Room for the name and its zero.
inline constexpr size_t kApNameBytes = 33;

using LinkTestFrame = std::array<uint8_t, kLinkTestFrameBytes>;

// Zero-filled but for destination, source, length and the link-test
// header with subtype 0 (test) and sequence 0.
LinkTestFrame linkTestFrame(const MacAddress& destination, const MacAddress& source);

// The replier's name, zero-terminated, from a queued record (its words as
// they came back) that is a link-test reply from sender; nullopt for any
// other record.
std::optional<std::array<char, kApNameBytes>> linkTestReplyName(std::span<const uint16_t> record,
                                                                const MacAddress& sender);

// Sends the test frame to entry APNum of the last scan: the mapped result
// of the send, or of reading the adapter's own address when that fails.
uint32_t LinkTest(uint32_t APNum);
// The name of the access point of entry APNum into destination (33 bytes),
// which keeps what it held when no reply comes.
uint32_t QLAPNameGet(std::span<uint8_t, kApNameBytes> destination, uint32_t APNum);
