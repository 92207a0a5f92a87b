// The identifiers every component agrees on: the adapters' USB vendor and
// product ids and the Plug and Play identifiers built from them, the tag of
// the WEP-key record, and the organization identifier and group address of
// the link-test frames.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/hex_digits.h"

// Ours alone: no maker holds this vendor id.
inline constexpr uint16_t kUsbVendorId = 0xE2A7;
inline constexpr uint16_t kUsbProductIdRQ630 = 0x0082;
// The same adapter under the Brenlow name.
inline constexpr uint16_t kUsbProductIdBrenlowRQ630 = 0x001F;

namespace identifiers_detail {

// "Vid_" + four upper-case hex digits + "&Pid_" + four, and a zero.
using UsbIdText = std::array<char, 18>;

constexpr UsbIdText usbIdText(uint16_t vendor, uint16_t product) {
    UsbIdText t{'V', 'i', 'd', '_', 0, 0, 0, 0, '&', 'P', 'i', 'd', '_', 0, 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        t[4 + i] = bytes::upperHexDigit(vendor >> (12 - 4 * i));
        t[13 + i] = bytes::upperHexDigit(product >> (12 - 4 * i));
    }
    return t;
}

inline constexpr UsbIdText kUsbIdRQ630 = usbIdText(kUsbVendorId, kUsbProductIdRQ630);
inline constexpr UsbIdText kUsbIdBrenlowRQ630 = usbIdText(kUsbVendorId, kUsbProductIdBrenlowRQ630);

}  // namespace identifiers_detail

// The Plug and Play identifiers of the supported adapters, in the order the
// locator walks them, ended by a null pointer. The resource library hands out
// the same list.
inline constexpr std::array<const char*, 5> DeviceIdList{
    "norvex-wireless_PC_card_RQ480-82CC",
    identifiers_detail::kUsbIdRQ630.data(),
    "Brenlow-Brenlow_RQ480_PC_Card-E648",
    identifiers_detail::kUsbIdBrenlowRQ630.data(),
    nullptr,
};
inline constexpr size_t kDeviceIdCount = DeviceIdList.size() - 1;

// Marks a valid recEncryption; the applet and the console utility compare it
// after unscrambling.
inline constexpr uint32_t kEncryptionRecordTag = 0x4B504557;

// The link-test frames' organization identifier (in their LLC/SNAP header)
// and the group address a search is sent to. Both have the locally
// administered bit set, so neither can be a maker's.
inline constexpr std::array<uint8_t, 3> kLinkTestOrganization{0x02, 0x54, 0x4E};
inline constexpr std::array<uint8_t, 6> kLinkTestGroupAddress{0x03, 0x54, 0x4E, 0x4C, 0x54, 0x01};
// LLC/SNAP header of a link-test frame: AA AA 03, the organization
// identifier, protocol 00 01.
inline constexpr std::array<uint8_t, 8> kLinkTestSnapHeader{
    0xAA, 0xAA, 0x03, kLinkTestOrganization[0], kLinkTestOrganization[1], kLinkTestOrganization[2],
    0x00, 0x01};
