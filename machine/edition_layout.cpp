/*
 * Turns a Windows edition and an adapter number into the registry paths and device names that
 * belong to that adapter. A constant table holds one row per edition; layoutOf() picks the row and
 * adapterKeys() joins its roots with the number. Plug and Play editions get instance, driver and
 * service keys, while NT 4 gets just a service and its Parameters key. No state is kept, so equal
 * arguments give equal results.
 */
#include "machine/edition_layout.h"

#include <cstdio>

#include "machine/device_ids.h"

namespace machine {

namespace {

using driver::DriverBuild;

constexpr std::string_view kEnum9x = "Enum\\USB";
constexpr std::string_view kEnumNt = "System\\CurrentControlSet\\Enum\\USB";
constexpr std::string_view kClass9x = "System\\CurrentControlSet\\Services\\Class";
constexpr std::string_view kClassNt = "System\\CurrentControlSet\\Control\\Class";
constexpr std::string_view kServices = "System\\CurrentControlSet\\Services";

// clang-format off
constexpr std::string_view kStartup9x = "C:\\WINDOWS\\Start Menu\\Programs\\StartUp";
constexpr std::string_view kStartupNt4 = "C:\\WINNT\\Profiles\\All Users\\Start Menu\\Programs\\Startup";
constexpr std::string_view kStartupNt5 =
    "C:\\Documents and Settings\\All Users\\Start Menu\\Programs\\Startup";

// Each row fills EditionLayout's members in declaration order, so two neighbouring strings swapped
// would still compile. layoutOf() falls back to index 5, so Windows XP has to stay the sixth row.
constexpr EditionLayout kLayouts[] = {
    {Edition::Win95,   "Windows 95",     true,  kEnum9x, kClass9x, "Net",         DriverBuild::Ndis50, 1, "QLKIV51.SYS",  "QLKIV51",  true,  false, kStartup9x},
    {Edition::Win98,   "Windows 98",     true,  kEnum9x, kClass9x, "Net",         DriverBuild::Ndis50, 1, "QLKIV51.SYS",  "QLKIV51",  true,  true,  kStartup9x},
    {Edition::WinME,   "Windows ME",     true,  kEnum9x, kClass9x, "Net",         DriverBuild::Ndis50, 1, "QLKIV51.SYS",  "QLKIV51",  true,  true,  kStartup9x},
    {Edition::NT4,     "Windows NT 4.0", false, "",      kServices, "",           DriverBuild::Ndis50, 1, "QLKIV51.SYS",  "QLKIV51",  false, false, kStartupNt4},
    {Edition::Win2000, "Windows 2000",   true,  kEnumNt, kClassNt, kNetClassGuid, DriverBuild::Ndis51, 2, "QLKIV51B.SYS", "QLKIV51B", false, false, kStartupNt5},
    {Edition::WinXP,   "Windows XP",     true,  kEnumNt, kClassNt, kNetClassGuid, DriverBuild::Ndis51, 2, "QLKIV51B.SYS", "QLKIV51B", false, false, kStartupNt5},
};
// clang-format on

// Fixed per adapter number, so that every machine made the same way has the
// same names (demos and logs stay comparable).
uint64_t mix(uint64_t x) {
    // The SplitMix64 step: unsigned arithmetic wraps, and each operation can be undone, so two
    // different inputs never give the same result.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::string instanceGuid(int number) {
    const uint64_t hi = mix(0x7A2E0000u + static_cast<uint64_t>(number));
    const uint64_t lo = mix(hi);
    // The text takes 38 characters with braces and hyphens, 39 with the terminator; the shifts and
    // masks hold each field to its width.
    char text[40];
    // A version 4, variant 1 GUID in the registry's {8-4-4-4-12} form.
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%012llX}",
                  static_cast<unsigned>(hi >> 32), static_cast<unsigned>((hi >> 16) & 0xFFFF),
                  static_cast<unsigned>(0x4000 | (hi & 0x0FFF)),
                  static_cast<unsigned>(0x8000 | ((lo >> 48) & 0x3FFF)),
                  static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return text;
}

std::string fourDigits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", n);
    return text;
}

}  // namespace

const EditionLayout& layoutOf(Edition edition) {
    for (const auto& l : kLayouts)
        if (l.edition == edition) return l;
    // An edition without a row gets the Windows XP layout.
    return kLayouts[5];
}

std::string nt4AdapterService(int number) {
    return std::string(kServices) + "\\QLKIV52" + std::to_string(number);
}

AdapterKeys adapterKeys(Edition edition, int number) {
    const EditionLayout& l = layoutOf(edition);
    AdapterKeys k;
    k.number = number;
    // Leaves early, as this row's USB root and network class are empty and cannot form an instance
    // or class path.
    if (!l.plugAndPlay) {
        k.serviceKey = nt4AdapterService(number);
        k.driverKey = k.serviceKey + "\\Parameters";
        return k;
    }
    // The bus names a device without a serial number after its hub port.
    k.instanceKey = std::string(l.enumUsbRoot) + "\\" + usbDeviceId(kUsbProductIdRQ630) +
                    "\\5&3A9C1F2&0&" + std::to_string(number);
    // Adapters count from 1 but class subkeys from 0: on Windows 98 adapter 1 gets "Net\0000" and
    // adapter 2 "Net\0001".
    k.driverValue = std::string(l.netClass) + "\\" + fourDigits(number - 1);
    k.driverKey = std::string(l.classRoot) + "\\" + k.driverValue;
    // The number plays no part here: adapters of a Plug and Play edition share one service key.
    k.serviceKey = std::string(kServices) + "\\" + std::string(l.driverService);
    if (win32::isNtFamily(edition)) k.netCfgInstanceId = instanceGuid(number);
    return k;
}

}  // namespace machine
