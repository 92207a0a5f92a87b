// Where an installation lives in each edition's registry. The 9x editions
// keep devices under "Enum" and driver keys under the Services class root;
// 2000 and XP keep both below CurrentControlSet; NT 4 has no Plug and Play
// and registers each adapter as a numbered service.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/parameter_table.h"
#include "platform/win32/machine_env.h"

namespace machine {

using win32::Edition;

inline constexpr int kMaxAdapters = 4;

// The network class of 2000 and XP.
inline constexpr std::string_view kNetClassGuid = "{4D36E972-E325-11CE-BFC1-08002BE10318}";

struct EditionLayout {
    Edition edition;
    std::string_view title;        // "Windows XP"
    bool plugAndPlay;              // false on NT 4
    std::string_view enumUsbRoot;  // empty on NT 4
    std::string_view classRoot;
    std::string_view netClass;  // the class part of an instance's "Driver" value
    driver::DriverBuild build;
    uint32_t driverVariant;
    std::string_view driverModule;  // the driver file the machine loads
    std::string_view driverService;
    bool numbersAsText;              // 9x stores numbers as decimal text
    bool relay;                      // the driver loads the request relay here
    std::string_view startupFolder;  // the programs started at logon, English names
};

const EditionLayout& layoutOf(Edition edition);

// The keys of the adapter numbered 1 to kMaxAdapters. Paths are below
// HKEY_LOCAL_MACHINE.
struct AdapterKeys {
    int number = 0;
    std::string instanceKey;  // empty on NT 4
    std::string driverValue;  // the instance's "Driver" value; empty on NT 4
    std::string driverKey;
    std::string serviceKey;        // NT 4: the adapter's own service
    std::string netCfgInstanceId;  // 2000 and XP: the device name NDIS gives it
};

AdapterKeys adapterKeys(Edition edition, int number);

// "System\CurrentControlSet\Services\QLKIV52<n>": an NT 4 adapter service.
std::string nt4AdapterService(int number);
inline constexpr int kNt4MaxServices = 9;

// The 9x USB host controller the machine's adapters hang on.
inline constexpr std::string_view kUsbHostClassKey =
    "System\\CurrentControlSet\\Services\\Class\\USB\\0000";

}  // namespace machine
