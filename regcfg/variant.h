// The two builds of the console utility. They differ only in the name and
// version they print, the driver version they accept, and whether the
// USB host-controller probe ("!") does anything.
#pragma once

#include <cstdint>

namespace regcfg {

struct Variant {
    const char* programName;  // as "V" prints it
    int variant;
    const char* version;
    // The driver identity required in the driver key ("DriverMajor",
    // "DriverMinor") and in the running driver's record 0x0826.
    uint16_t driverMajor;
    uint16_t driverMinor;
    bool probesUsbHost;  // "!" looks for an OHCI controller; else it does nothing
};

inline constexpr Variant QCKIV52{"QCKIV52.EXE", 1, "7.64.42.338", 7, 64, true};
inline constexpr Variant QCKIV51B{"QCKIV51.EXE", 2, "7.66.42.510", 7, 66, false};

}  // namespace regcfg
