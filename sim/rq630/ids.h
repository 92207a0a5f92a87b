// Values the adapter shares with the host software. They move to the shared
// identifiers header once it exists; until then they live here, once.
#pragma once

#include <array>
#include <cstdint>

namespace sim::rq630 {

inline constexpr uint16_t kVendorId = 0x1A3C;
inline constexpr uint16_t kProductId = 0x0082;
// The bridge controller's own identity, shown before its firmware runs.
inline constexpr uint16_t kBridgeVendorId = 0x0547;
inline constexpr uint16_t kBridgeProductId = 0x0080;

// Link-test frames: the maker's organization identifier in the SNAP header,
// and the group address a station search goes to.
inline constexpr std::array<uint8_t, 3> kLinkTestOui = {0x00, 0x54, 0x4E};
inline constexpr std::array<uint8_t, 6> kLinkTestGroup = {0x03, 0x54, 0x4E, 0x4C, 0x54, 0x00};

}  // namespace sim::rq630
