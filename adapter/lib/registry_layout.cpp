/*
 * Builds registry paths as strings; nothing here opens or reads a key. On a Plug and Play system a
 * caller gets the layout from pnpLayout and hands it to the USB, PCI or PC-card builder, then
 * joins the class root and an instance's driver value with driverKeyFor. NT 4 has no layout and
 * takes its path from nt4DriverKey instead. The profile paths are the same on every system.
 */
#include "adapter/lib/registry_layout.h"

#include <cstdio>

#include "adapter/lib/access_state.h"
#include "adapter/lib/os_type.h"
#include "adapter/lib/text_format.h"
#include "adapter/lib/texts.h"

namespace {

constexpr PnpLayout kWin9xLayout{kEnumRoot9x, kClassRoot9x, kPcCardInstance9x};
// A PC card sits at instance 1 on these systems.
constexpr PnpLayout kWinNt5Layout{kEnumRootNt5, kClassRootNt5, kPcCardInstanceNt5};

char lower(char c) {
    // Folds A to Z only, so other bytes must match exactly and no locale plays a part.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::optional<PnpLayout> pnpLayout(uint32_t osType) {
    switch (osType) {
        case OS_WIN95:
        case OS_WIN98:
            return kWin9xLayout;
        case OS_WIN2000:
        case OS_WINXP:
            return kWinNt5Layout;
        default:
            return std::nullopt;
    }
}

std::string usbEnumKey(const PnpLayout& layout, std::string_view id) {
    return std::string(layout.enumRoot) + kUsbBranch + std::string(id);
}

std::string pciRootKey(const PnpLayout& layout) {
    return std::string(layout.enumRoot) + kPciBranch;
}

std::string pcCardEnumKey(const PnpLayout& layout, std::string_view id) {
    return std::string(layout.enumRoot) + "\\" + kPcCardBus + "\\" + std::string(id);
}

std::string nt4DriverKey(std::string_view productCode, int service) {
    return textf(kNt4DriverKeyFormat, kServicesRoot, std::string(productCode).c_str(), service);
}

std::optional<std::string> driverKeyFor(std::string_view classRoot, std::string_view driverValue) {
    std::string path = std::string(classRoot) + "\\" + std::string(driverValue);
    // An empty value would leave the class root with a bare trailing backslash, which names no
    // single driver's key.
    if (driverValue.empty() || path.size() > kDriverKeyPathMax) return std::nullopt;
    return path;
}

bool hasTextAt(std::string_view s, size_t at, std::string_view what) {
    // The first test must come first: the sizes are unsigned, so s.size() - at would wrap to a
    // huge number for a position past the end.
    if (at > s.size() || s.size() - at < what.size()) return false;
    for (size_t i = 0; i < what.size(); ++i)
        if (lower(s[at + i]) != lower(what[i])) return false;
    return true;
}

std::string profileValueName(uint32_t n) {
    char name[16];
    // Two digits at least: 7 gives "Config07" and 12 gives "Config12".
    std::snprintf(name, sizeof name, "Config%02u", static_cast<unsigned>(n));
    return name;
}

std::string profileKeyPath(uint32_t n) {
    return profileKeyPath(kProfileStoreKey, n);
}

std::string profileKeyPath(std::string_view storeKey, uint32_t n) {
    std::string path(storeKey);
    path += '\\';
    path += profileValueName(n);
    return path;
}
