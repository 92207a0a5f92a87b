// The access library's texts: the descriptions GetOSType writes, the
// registry paths and value names the locator reads, and the names the
// driver's devices are opened under. One table, used by the code and the
// tests alike; the formats are filled with textf (text_format.h).
#pragma once

#include <cstddef>

// GetOSType: major, minor, the service-pack text and the build number.
inline constexpr const char* kOsDescriptionWin95 = "WIN95 Versie %ld.%02ld %s Build %u";
inline constexpr const char* kOsDescriptionWin98 = "WIN98 Versie %ld.%02ld %s Build %u";
inline constexpr const char* kOsDescriptionNt4 = "WINNT Versie %ld.%02ld %s Build %u";
inline constexpr const char* kOsDescriptionWin2000 = "WIN2000 Versie %ld.%02ld %s Build %u";
inline constexpr const char* kOsDescriptionWinXp = "WIN2001 Versie %ld.%02ld %s Build %u";
inline constexpr const char* kOsDescriptionUnknown = "Unknown OS!";

// An identifier's enumeration key: the system's root, the bus, the
// identifier.
inline constexpr const char* kEnumRoot9x = "Enum";
inline constexpr const char* kEnumRootNt5 = "System\\CurrentControlSet\\Enum";
inline constexpr const char* kUsbBranch = "\\USB\\";
inline constexpr const char* kPciBranch = "\\PCI\\";
inline constexpr const char* kPcCardBus = "PCMCIA";
// What the instances' "Driver" values are relative to.
inline constexpr const char* kClassRoot9x = "System\\CurrentControlSet\\Services\\Class";
inline constexpr const char* kClassRootNt5 = "System\\CurrentControlSet\\Control\\Class";
// The instance below a PC card's enumeration key that names its driver.
inline constexpr const char* kPcCardInstance9x = "\\0";
inline constexpr const char* kPcCardInstanceNt5 = "\\1";
// NT 4 has no enumeration keys: the driver's services are numbered.
inline constexpr const char* kServicesRoot = "System\\CurrentControlSet\\Services";
inline constexpr const char* kNt4DriverKeyFormat = "%s\\QL%s52%d\\Parameters";
// The product code of the NT 4 services the locator looks for.
inline constexpr const char* kNt4ProductCode = "KIV";

// Value names.
inline constexpr const char* kDriverValue = "Driver";
inline constexpr const char* kFriendlyNameValue = "FriendlyName";
inline constexpr const char* kDeviceDescValue = "DeviceDesc";
inline constexpr const char* kDriverDescValue = "DriverDesc";
inline constexpr const char* kVendorDescriptionValue = "VendorDescription";
inline constexpr const char* kBusTypeValue = "BusType";
inline constexpr const char* kNetCfgInstanceIdValue = "NetCfgInstanceId";

// The marks of a USB and of a PCI identifier, at 0 and at 9.
inline constexpr const char* kUsbVendorMark = "VID_";
inline constexpr const char* kUsbProductMark = "PID_";
inline constexpr const char* kPciVendorMark = "VEN_";
inline constexpr const char* kPciDeviceMark = "DEV_";
inline constexpr size_t kSecondMarkAt = 9;

// The driver's devices: the relay's file on 95, 98 and ME, the DOS name on
// NT 4, and the prefix every file name and kernel name takes.
inline constexpr const char* kDevicePrefix = "\\\\.\\";
inline constexpr const char* kRelayFormatWin95 = "QU%s41.VXD";
inline constexpr const char* kRelayFormatWin98 = "QU%s48.VXD";
// In place of the two digits: QU<code>51.VXD, the relay's own file name.
inline constexpr const char* kRelayOwnDigits = "51";
inline constexpr const char* kNt4DosNameFormat = "QL%s52%c";
inline constexpr const char* kKernelDevicePrefix = "\\Device\\";
