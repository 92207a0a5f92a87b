// Where each Windows keeps an adapter's keys, and where every tool keeps
// the profiles (all under HKEY_LOCAL_MACHINE).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The Plug and Play systems: the enumeration root, the class root the
// instances' "Driver" values are relative to, and the instance that holds a
// PC-card adapter.
struct PnpLayout {
    const char* enumRoot;
    const char* classRoot;
    const char* pcCardInstance;
};

// For 95, 98, ME, 2000 and XP; nothing for NT 4 and unknown systems.
std::optional<PnpLayout> pnpLayout(uint32_t osType);

std::string usbEnumKey(const PnpLayout& layout, std::string_view id);
// The key the PCI identifiers' keys lie in, with its trailing backslash.
std::string pciRootKey(const PnpLayout& layout);
std::string pcCardEnumKey(const PnpLayout& layout, std::string_view id);

// NT 4: the parameters key of the driver's service number n (1 to 9).
std::string nt4DriverKey(std::string_view productCode, int service);
inline constexpr int kNt4FirstService = 1;
inline constexpr int kNt4LastService = 9;

// classRoot + "\" + driverValue, or nothing when that is longer than a
// driver key path may be.
std::optional<std::string> driverKeyFor(std::string_view classRoot, std::string_view driverValue);

// Case-insensitive prefix test at a position, as the registry compares.
bool hasTextAt(std::string_view s, size_t at, std::string_view what);

// The profile store: the current profile's number in "Cur_conf", profile n's
// name in the value "ConfigNN" and its values in the subkey of that name.
// A profile's values and the active configuration in the adapter's driver
// key carry the same value names.
inline constexpr const char* kProfileStoreKey = "Software\\norvex wireless networking\\Driver";
inline constexpr uint32_t kMaxProfiles = 99;
inline constexpr const char* kCurConf = "Cur_conf";
inline constexpr const char* kConfigName = "ConfigName";
// In the driver key: the number of the profile the active configuration came from.
inline constexpr const char* kConfigType = "ConfigType";
inline constexpr const char* kDriverEnable = "DriverEnable";
inline constexpr const char* kEncryption = "Encryption";
inline constexpr const char* kDesiredSsid = "DesiredSSID";

// "ConfigNN", the value and the subkey of profile n.
std::string profileValueName(uint32_t n);
// The store key + "\ConfigNN".
std::string profileKeyPath(uint32_t n);
// The same below any key that holds profiles (the applet keeps a store per
// adapter).
std::string profileKeyPath(std::string_view storeKey, uint32_t n);
