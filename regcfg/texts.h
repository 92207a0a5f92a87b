// Everything the utility prints, the atoms it adds, and the registry names
// it reads and writes: one table, used by the code and the tests alike.
#pragma once

#include <cstdint>
#include <string_view>

#include "adapter/lib/registry_layout.h"

namespace regcfg {

// Standard output.
inline constexpr std::string_view kNoNetworkName = "XXXXXX";
inline constexpr std::string_view kNoMacAddress = "XXXXXXXXXXXX";
inline constexpr const char* kMacAddressFormat = "%02X%02X%02X%02X%02X%02X";
inline constexpr const char* kVersionFormat = "%s Variant %d, Version %s\n";

// Global atoms, added and never deleted, for the calling script to find.
inline constexpr const char* kAtomUsbOpenHost = "USBFlags Set 1";
inline constexpr const char* kAtomUsbNoOpenHost = "USBFlags Set 0";
inline constexpr const char* kAtomOneInstalled = "ONE INSTALLED";
inline constexpr const char* kAtomMoreInstalled = "MORE INSTALLED";
inline constexpr const char* kAtomMonitorInstalled = "PVX INSTALLED 1";
inline constexpr const char* kAtomMonitorAbsent = "PVX INSTALLED 0";

// The product code in the driver's device names.
inline constexpr std::string_view kProductCode = "KIV";

// Registry, below HKEY_LOCAL_MACHINE; the profile store's layout is the
// access library's.
inline constexpr std::string_view kMonitorKey = "Software\\norvex wireless networking\\Stelmon";
inline constexpr const char* kUsbHostKeyFormat =
    "SYSTEM\\CurrentControlSet\\Services\\Class\\USB\\%.4d";
inline constexpr int kUsbHostKeyCount = 100;
inline constexpr const char* kNt4ServiceFormat = "QL%s52";
inline constexpr std::string_view kServicesKey = "System\\CurrentControlSet\\Services";
inline constexpr const char* kEnum9x = "Enum";
inline constexpr const char* kEnumNt = "System\\CurrentControlSet\\Enum";
// An identifier's instances: the root and the identifier on USB, the root,
// kPcCardBus and the identifier on the PC-card bus.
inline constexpr const char* kUsbInstancesFormat = "%s\\USB\\%s";
inline constexpr const char* kBusInstancesFormat = "%s\\%s\\%s";
inline constexpr const char* kPcCardBus = "PCMCIA";

inline constexpr std::string_view kDriverMajor = "DriverMajor";
inline constexpr std::string_view kDriverMinor = "DriverMinor";
inline constexpr std::string_view kMonitorVersion = "version";
inline constexpr std::string_view kDriverDesc = "DriverDesc";

// What a "DriverDesc" names when the USB host controller is an OHCI one,
// compared ignoring letter case.
inline constexpr std::string_view kOpenHostNames[] = {"OHCI", "Open Host", "OpenHCD"};

// "DriverEnable" when the driver key has none: the driver's own default.
inline constexpr uint32_t kDriverEnableDefault = 1;

}  // namespace regcfg
