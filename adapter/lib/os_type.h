// Which Windows the tool runs on: the driver is reached differently on each.
#pragma once

#include <cstdint>
#include <string>

inline constexpr uint32_t OS_UNKNOWN = 0;
inline constexpr uint32_t OS_WIN95 = 1;
inline constexpr uint32_t OS_WIN98 = 2;  // 98 and ME
inline constexpr uint32_t OS_NT4 = 4;
inline constexpr uint32_t OS_WIN2000 = 8;
inline constexpr uint32_t OS_WINXP = 32;  // XP and later

// NT 4, 2000 and XP.
inline bool isNtFamilyOs(uint32_t osType) {
    return (osType & (OS_NT4 | OS_WIN2000 | OS_WINXP)) != 0;
}

// Asks Windows for its version, keeps the type and its description
// library-wide, and copies the description to text when one is given.
uint32_t GetOSType(std::string* text = nullptr);

// The type GetOSType found, asking once when it has not run yet.
uint32_t libraryOsType();
const std::string& libraryOsText();
