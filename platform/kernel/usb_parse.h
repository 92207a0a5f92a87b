// Walking a configuration descriptor as the device sent it: shared by the
// parser, the select-configuration builder and the bus. Only descriptors
// that lie wholly inside the bytes and inside wTotalLength are seen.
#pragma once

#include <span>
#include <vector>

#include "platform/kernel/usb.h"

namespace kern::usbparse {

struct Entry {
    size_t offset;
    UCHAR type;
    std::span<const UCHAR> bytes;  // bLength bytes
};

// The descriptors after the configuration header, in order.
std::vector<Entry> walk(std::span<const UCHAR> configuration);

bool decodeInterface(std::span<const UCHAR> bytes, USB_INTERFACE_DESCRIPTOR* out);
bool decodeEndpoint(std::span<const UCHAR> bytes, USB_ENDPOINT_DESCRIPTOR* out);

// The endpoints that follow the interface descriptor at offset, up to the
// next interface descriptor. False when offset names no interface descriptor.
bool endpointsOf(std::span<const UCHAR> configuration, size_t offset,
                 USB_INTERFACE_DESCRIPTOR* iface, std::vector<USB_ENDPOINT_DESCRIPTOR>* endpoints);

}  // namespace kern::usbparse
