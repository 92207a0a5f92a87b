#include "adapter/lib/registry_layout.h"

#include "adapter/lib/access_state.h"
#include "adapter/lib/os_type.h"

namespace {

constexpr PnpLayout kWin9xLayout{"Enum", "System\\CurrentControlSet\\Services\\Class", "\\0"};
// A PC card sits at instance 1 on these systems.
constexpr PnpLayout kWinNt5Layout{"System\\CurrentControlSet\\Enum",
                                  "System\\CurrentControlSet\\Control\\Class", "\\1"};
constexpr const char* kNt4Services = "System\\CurrentControlSet\\Services";

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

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
    return std::string(layout.enumRoot) + "\\USB\\" + std::string(id);
}

std::string pciRootKey(const PnpLayout& layout) { return std::string(layout.enumRoot) + "\\PCI"; }

std::string pcCardEnumKey(const PnpLayout& layout, std::string_view id) {
    return std::string(layout.enumRoot) + "\\PCMCIA\\" + std::string(id);
}

std::string nt4DriverKey(std::string_view productCode, int service) {
    return std::string(kNt4Services) + "\\QL" + std::string(productCode) + "52" +
           std::to_string(service) + "\\Parameters";
}

std::optional<std::string> driverKeyFor(std::string_view classRoot, std::string_view driverValue) {
    std::string path = std::string(classRoot) + "\\" + std::string(driverValue);
    if (driverValue.empty() || path.size() > kDriverKeyPathMax) return std::nullopt;
    return path;
}

bool hasTextAt(std::string_view s, size_t at, std::string_view what) {
    if (at > s.size() || s.size() - at < what.size()) return false;
    for (size_t i = 0; i < what.size(); ++i)
        if (lower(s[at + i]) != lower(what[i])) return false;
    return true;
}
