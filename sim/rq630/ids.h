// The values the adapter shares with the host software come from the shared
// identifiers; the bridge controller's own identity is the adapter's alone.
#pragma once

#include <array>
#include <cstdint>

#include "adapter/shared/identifiers.h"

namespace sim::rq630 {

inline constexpr uint16_t kVendorId = kUsbVendorId;
inline constexpr uint16_t kProductId = kUsbProductIdRQ630;
// The bridge controller's own identity, shown before its firmware runs.
inline constexpr uint16_t kBridgeVendorId = 0x0547;
inline constexpr uint16_t kBridgeProductId = 0x0080;

inline constexpr std::array<uint8_t, 3> kLinkTestOui = kLinkTestOrganization;
inline constexpr std::array<uint8_t, 6> kLinkTestGroup = kLinkTestGroupAddress;

}  // namespace sim::rq630
