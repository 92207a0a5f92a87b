// One adapter's driver key, and whether the adapter is installed.
#include <array>

#include "adapter/lib/access_state.h"
#include "adapter/lib/adapter_locator.h"
#include "adapter/lib/os_type.h"
#include "adapter/lib/registry_helpers.h"
#include "adapter/lib/registry_layout.h"
#include "adapter/lib/texts.h"
#include "platform/win32/registry.h"

using namespace win32;

namespace {

// The "Driver" value of the first instance below enumKey.
std::optional<std::string> firstInstanceDriver(const std::string& enumKey) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, enumKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    std::array<char, 256> instance{};
    DWORD size = instance.size();
    // Only subkey 0 is read, unlike the walk in NextAdapterInstance, which goes on to later
    // instances.
    const LONG rc =
        RegEnumKeyEx(key, 0, instance.data(), &size, nullptr, nullptr, nullptr, nullptr);
    // Closed before rc is tested, so both ways out release the key.
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return std::nullopt;
    std::string driver;
    if (!ReadRegValue(HKEY_LOCAL_MACHINE, enumKey + "\\" + std::string(instance.data(), size),
                      kDriverValue, driver))
        return std::nullopt;
    return driver;
}

std::optional<std::string> pnpDriverKey(const PnpLayout& layout, std::string_view id) {
    std::optional<std::string> driver;
    if (IsUsbId(id)) {
        driver = firstInstanceDriver(usbEnumKey(layout, id));
    } else if (IsPciId(id)) {
        std::string enumKey;
        GetPciEnumKey(pciRootKey(layout), id, enumKey);
        driver = firstInstanceDriver(enumKey);
    }
    // Reached by PC Card identifiers, and also by USB and PCI ones whose first instance gave no
    // driver; layout.pcCardInstance completes the path to one fixed instance.
    if (!driver) {
        std::string value;
        if (ReadRegValue(HKEY_LOCAL_MACHINE, pcCardEnumKey(layout, id) + layout.pcCardInstance,
                         kDriverValue, value))
            driver = value;
    }
    if (!driver) return std::nullopt;
    return driverKeyFor(layout.classRoot, *driver);
}

bool hasVendorDescription(const std::string& path) {
    std::string description;
    return ReadRegValue(HKEY_LOCAL_MACHINE, path, kVendorDescriptionValue, description) != 0;
}

}  // namespace

int FindDriverKey(std::string_view id) {
    // A reference into the shared state, so the assignments below are what driverKeyPath() then
    // returns.
    std::string& path = accessState().driverKeyPath;
    const uint32_t os = libraryOsType();
    if (os == OS_NT4) {
        // NT 4 answers 1 without reading the registry, so this result alone does not show that an
        // adapter is there.
        path = nt4DriverKey(kNt4ProductCode, kNt4FirstService);
        return 1;
    }
    const auto layout = pnpLayout(os);
    const auto found = layout ? pnpDriverKey(*layout, id) : std::nullopt;
    // A miss empties the path, so one found earlier for another identifier does not remain.
    path = found.value_or(std::string());
    return found ? 1 : 0;
}

int IsAdapterInstalled(std::string_view, std::string_view id) {
    if (!FindDriverKey(id)) return 0;
    std::string& path = accessState().driverKeyPath;
    // path is the shared string itself: outside NT 4 it already holds the key FindDriverKey found,
    // and on NT 4 the loop rewrites it for each service, so a hit leaves the path of the service
    // that matched.
    if (libraryOsType() != OS_NT4) return hasVendorDescription(path) ? 1 : 0;
    for (int service = kNt4FirstService; service <= kNt4LastService; ++service) {
        path = nt4DriverKey(kNt4ProductCode, service);
        if (hasVendorDescription(path)) return 1;
    }
    return 0;
}

int FindInstalledAdapter(DeviceIds ids) {
    for (size_t i = 0; i < ids.size() && ids[i]; ++i)
        if (IsAdapterInstalled({}, ids[i])) return 1;
    // No writer may write below a path that names no adapter.
    accessState().driverKeyPath.clear();
    return 0;
}
