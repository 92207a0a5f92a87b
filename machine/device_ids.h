// The adapter's USB identity as the installer registers it: the Plug and Play
// identifiers under which Windows enumerated the adapter.
#pragma once

#include <cstdint>
#include <string>

#include "adapter/shared/identifiers.h"

namespace machine {

// "Vid_E2A7&Pid_0082": the enumeration key name of a product, as the
// supported-device list spells it.
std::string usbDeviceId(uint16_t productId);
// "USB\VID_E2A7&PID_0082": the hardware id the bus reports.
std::string usbHardwareId(uint16_t productId);

}  // namespace machine
