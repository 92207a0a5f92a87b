// The link-test frame as the monitor and the configuration library build
// it, and the reply as the driver queues it (an InfoFrame record): the
// reception descriptor, then the frame as it arrived.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "adapter/shared/identifiers.h"
#include "adapter/shared/record_types.h"

using LinkTestMac = std::array<uint8_t, 6>;

inline constexpr uint16_t kInfoFrameRecord = RID_INFO_FRAME;
// Destination, source, 802.3 length, LLC/SNAP, a zero and the subtype.
inline constexpr size_t kLinkTestHeaderBytes = 24;
// The test frame's 802.3 length field: the sequence and 64 pattern bytes.
inline constexpr uint16_t kLinkTestLengthField = 0x0042;
// The probe frame carries no data after its header.
inline constexpr uint16_t kLinkProbeLengthField = 0x000A;

enum LinkTestSubtype : uint8_t {
    kLinkSubtypeTest = 0,
    kLinkSubtypeReply = 1,
    kLinkSubtypeProbe = 2,
    kLinkSubtypeList = 3
};

// Offsets within an InfoFrame's data bytes.
namespace infoframe {
inline constexpr size_t Noise = 6, Signal = 7, Rate = 8, Rate2 = 9, Flags = 14;
inline constexpr size_t Destination = 46, Sender = 52, Length = 58, Snap = 60, Subtype = 69;
inline constexpr size_t Sequence = 70, ListCount = 70, ListEntries = 71;
inline constexpr size_t Name = 72, RemoteSignal = 104, RemoteNoise = 105, RemoteRate2 = 106,
                        RemoteRate = 107, RemoteFlags = 108, Extras = 110;
// A reply is read up to its last extra byte; a station-list entry is 42 bytes.
inline constexpr size_t ReplyBytes = 121, ListEntryBytes = 42, NameBytes = 32;
}  // namespace infoframe

// Writes the 24-byte header into frame (which must hold it).
void writeLinkTestHeader(std::span<uint8_t> frame, const LinkTestMac& destination,
                         const LinkTestMac& source, uint16_t lengthField, uint8_t subtype);

// The data bytes of a queued record (its words as they came back, length
// word first): no more than the length word and the buffer both hold.
std::vector<uint8_t> recordDataBytes(std::span<const uint16_t> record);

// The subtype of a link-test frame carried in an InfoFrame's data, nullopt
// when the data is too short or carries another protocol.
std::optional<uint8_t> linkTestSubtype(std::span<const uint8_t> data);
LinkTestMac linkTestSender(std::span<const uint8_t> data);
