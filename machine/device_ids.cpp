#include "machine/device_ids.h"

#include <cstdio>

namespace machine {

std::string usbDeviceId(uint16_t productId) {
    char text[24];
    std::snprintf(text, sizeof text, "Vid_%04X&Pid_%04X", kUsbVendorId, productId);
    return text;
}

std::string usbHardwareId(uint16_t productId) {
    char text[32];
    std::snprintf(text, sizeof text, "USB\\VID_%04X&PID_%04X", kUsbVendorId, productId);
    return text;
}

}  // namespace machine
