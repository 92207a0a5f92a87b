// The adapters a machine's registry says are installed, found where the
// tools' adapter locator looks: the device instances of the supported USB
// identifiers on the Plug and Play editions, the numbered adapter services
// on NT 4.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "machine/edition_layout.h"

namespace machine {

struct InstalledAdapter {
    std::string instanceKey;  // empty on NT 4
    std::string driverKey;
    std::string serviceKey;  // NT 4 only
    std::string name;        // "FriendlyName", else "DeviceDesc", else "DriverDesc"
    std::string vendorDescription;
    std::string netCfgInstanceId;
    std::optional<uint32_t> driverVariant;
    std::optional<uint32_t> driverMajor;
    std::optional<uint32_t> driverMinor;
    std::optional<uint32_t> configured;
    std::optional<uint32_t> loadVxD;
};

// Reads the registry of the process's current machine.
std::vector<InstalledAdapter> readInstalledAdapters(Edition edition);

}  // namespace machine
