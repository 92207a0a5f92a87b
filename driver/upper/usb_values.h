// The USB transport's registry values of the adapter's driver key, read by
// the upper edge at initialization, and what they come to: the transport's
// option bits, its retire and read-cache time-outs, and the trace switch.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

// Transport option bits (USBCreateDevice).
inline constexpr uint32_t kTransportPowerSave = 0x00001;         // power save from the start
inline constexpr uint32_t kTransportPowerSaveFollows = 0x00002;  // power save follows record 0xFC09
inline constexpr uint32_t kTransportOneReadOneWrite = 0x10000;

struct UsbSettings {
    uint32_t transportFlags = 0;
    uint16_t retireTimeout = 250;
    uint16_t readCacheSeconds = 3;
    bool tracing = false;
};

// Reads one integer value of the driver key; nullopt when it is absent.
using ReadIntegerValue = std::function<std::optional<uint32_t>(std::u16string_view name)>;

// Reads the values in their order, each only when the ones before leave it
// in force: a non-zero field of "USBOptions" stands for the separate value.
// The NDIS 5.0 build consults "PMEnabled" where the 5.1 build consults
// "PowerMode".
UsbSettings readUsbSettings(const ReadIntegerValue& read, bool ndis51Build);
