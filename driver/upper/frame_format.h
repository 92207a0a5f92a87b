// The two forms a frame takes between the protocols and the adapter:
// Ethernet II above, 802.3 with an LLC/SNAP header on the air, and the
// transport records that carry them (RID_FRAME_OUT, RID_FRAME_IN).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "adapter/shared/record_types.h"
#include "driver/upper/un_adapter.h"

inline constexpr size_t kEthernetHeaderBytes = 14;
inline constexpr size_t kMinFrameBytes = kEthernetHeaderBytes;
inline constexpr size_t kMaxFrameBytes = 1514;
// A type/length field above this is an EtherType.
inline constexpr uint16_t kMax8023Length = 1500;
// LLC/SNAP: AA AA 03, a 3-byte organization code, the EtherType.
inline constexpr size_t kSnapBytes = 8;
inline constexpr std::array<uint8_t, 3> kLlcSnap{0xAA, 0xAA, 0x03};
inline constexpr std::array<uint8_t, 3> kRfc1042Oui{0x00, 0x00, 0x00};
inline constexpr std::array<uint8_t, 3> kBridgeTunnelOui{0x00, 0x00, 0xF8};

// EtherTypes that travel bridge-tunnelled (the 802.1H table): AppleTalk
// ARP and IPX, whose peers expect them that way.
inline constexpr std::array<uint16_t, 2> kBridgeTunnelTypes{0x80F3, 0x8137};
inline bool bridgeTunnelled(uint16_t etherType) {
    return std::find(kBridgeTunnelTypes.begin(), kBridgeTunnelTypes.end(), etherType) !=
           kBridgeTunnelTypes.end();
}

// A received frame record's data, counted from its first data word: the
// status word, the adapter's descriptor, the count of data bytes after the
// 802.3 header, the header and the data.
inline constexpr size_t kRxStatusAt = 0x00;
inline constexpr size_t kRxDataLengthAt = 0x2C;
inline constexpr size_t kRxFrameAt = 0x2E;
inline constexpr unsigned kRxEncapsulationShift = 13;
inline constexpr uint16_t kRxRfc1042 = 1;
inline constexpr uint16_t kRxBridgeTunnel = 2;

// By the first byte of the destination address.
inline FrameClass frameClass(const uint8_t* destination) {
    if ((destination[0] & 0x01) == 0) return kDirected;
    return destination[0] == 0xFF ? kBroadcast : kMulticast;
}
