// What installing the RQ630 writes into a machine's registry: for each
// adapter its device instance, its driver key with the identity values and
// the driver's parameter defaults, and the services that load the driver.
#pragma once

#include <string_view>
#include <vector>

#include "machine/edition_layout.h"
#include "machine/reg_entry.h"

namespace machine {

inline constexpr std::string_view kAdapterName = "norvex wireless USB RQ630";
inline constexpr std::string_view kMakerName = "norvex wireless networking";
// Where the status monitor's installation keeps its settings (HKLM), and the
// value naming the edition's startup folder.
inline constexpr std::string_view kMonitorKey = "Software\\norvex wireless networking\\Stelmon";
inline constexpr std::string_view kStartupFolderValue = "StartupFolder";

// The identity the installed driver declares (the tools compare it).
inline constexpr uint32_t kDriverMajor = 7;
inline constexpr uint32_t kDriverMinor = 64;

// The driver only needs this value present.
inline constexpr uint32_t kEnvironment = 1;

// Entries for a machine of this edition with adapters 1 to count
// (0 to kMaxAdapters), in writing order.
std::vector<RegEntry> installationEntries(Edition edition, int count);

// The parameter values an installation writes into a driver key, in the
// table's order: every integer default, "Configured" 1, and "LoadVxD" 1
// where the relay exists. "APMode" is left out: its absence tells the
// tools that no profile has been applied to the adapter yet.
struct ParameterValue {
    std::string_view name;
    uint32_t value;
};
std::vector<ParameterValue> installedParameters(Edition edition);

}  // namespace machine
