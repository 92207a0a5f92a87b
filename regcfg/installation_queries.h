// What the utility tells set-up scripts about the installation: whether the
// USB host controller is an OHCI one, how many adapter instances are
// registered, and whether the status monitor is installed.
#pragma once

#include <cstdint>

namespace regcfg {

// A "DriverDesc" under Services\Class\USB\0000 to 0099 names an OHCI
// controller.
bool openHostControllerPresent();

// The adapter instances registered for osType (GetOSType): on NT 4 the
// driver's numbered services, elsewhere the enumeration instances of every
// supported identifier on the USB and PC-card buses, phantoms included.
unsigned countAdapterInstances(uint32_t osType);

// The status monitor's key has a "version" value.
bool statusMonitorInstalled();

}  // namespace regcfg
