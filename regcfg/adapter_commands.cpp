// "H", "M" and "R": the adapter's network name, its MAC address and its
// radio switch, from the running driver and the registry.
#include <cstdio>

#include "adapter/lib/os_type.h"
#include "adapter/lib/registry_helpers.h"
#include "platform/win32/registry.h"
#include "regcfg/arguments.h"
#include "regcfg/commands.h"
#include "regcfg/driver_session.h"
#include "regcfg/profile_store.h"
#include "regcfg/texts.h"

using win32::HKEY_LOCAL_MACHINE;

namespace regcfg {

ExitCode networkNameCommand(const CommandLine& cmd) {
    if (cmd.argc() != 2 && cmd.argc() != 3) return kExitBadArguments;
    unsigned profile = 0;  // the driver key's, the name the adapter starts with
    if (cmd.argc() == 3) {
        const auto number = profileNumber(cmd.arg(2));
        if (!number || *number > kLastProfile) return kExitBadArguments;
        profile = *number;
    }
    const auto driverKey = installedDriverKey();
    if (!driverKey) {
        cmd.print(kNoNetworkName);
        return kExitNoAdapter;
    }
    std::optional<std::string> name;
    // Only Windows XP's own wireless service changes the network the
    // adapter looks for behind the registry's back.
    if (profile == 0 && cmd.osType == OS_WINXP) {
        DriverSession session;
        if (session.open(cmd.variant, false) == kExitSuccess) name = readDesiredSsid(session);
    }
    if (!name) name = readText(valuesKey(profile, *driverKey), kDesiredSsid);
    cmd.print(name ? std::string_view(*name) : kNoNetworkName);
    return registryIdentityMatches(*driverKey, cmd.variant) ? kExitSuccess : kExitWrongDriver;
}

ExitCode macAddressCommand(const CommandLine& cmd) {
    if (cmd.argc() != 2) {
        cmd.print(kNoMacAddress);
        return kExitBadArguments;
    }
    DriverSession session;
    ExitCode rc = session.open(cmd.variant, true);
    std::optional<MacAddress> mac;
    if (rc == kExitSuccess) {
        mac = readMacAddress(session);
        // A driver that cannot say the address is as good as none.
        if (!mac) rc = kExitNoDriver;
    }
    if (rc != kExitSuccess) {
        cmd.print(kNoMacAddress);
        return rc;
    }
    char text[16];
    std::snprintf(text, sizeof text, kMacAddressFormat, (*mac)[0], (*mac)[1], (*mac)[2], (*mac)[3],
                  (*mac)[4], (*mac)[5]);
    cmd.print(text);
    return kExitSuccess;
}

ExitCode radioCommand(const CommandLine& cmd) {
    if (cmd.argc() != 3) return kExitBadArguments;
    const std::string_view choice = cmd.arg(2);
    if (choice != "0" && choice != "1" && choice != "2") return kExitBadArguments;
    std::string driverKey;
    if (const ExitCode rc = checkInstalledDriver(cmd.variant, driverKey)) return rc;
    if (choice == "2") {
        uint32_t enable = kDriverEnableDefault;
        ReadRegDword(HKEY_LOCAL_MACHINE, driverKey, kDriverEnable, enable);
        return kExitRadioBase + enable;
    }
    const uint16_t on = choice == "1" ? 1 : 0;
    if (!WriteRegDword(HKEY_LOCAL_MACHINE, driverKey, kDriverEnable, on)) return kExitRegistry;
    DriverSession session;
    if (const ExitCode rc = session.open(cmd.variant, true)) return rc;
    switchRadio(session, on);
    return kExitSuccess;
}

}  // namespace regcfg
