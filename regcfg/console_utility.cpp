/*
 * Checks the shape of the command line, bundles it with the output stream and the OS type into a
 * CommandLine, and picks the command function by its single letter. The function's exit code goes
 * back unchanged. The two lookups above the dispatcher serve those commands: one finds the
 * adapter's driver key, the other also compares its identity with the build's.
 */
#include "regcfg/console_utility.h"

#include "adapter/lib/access_state.h"
#include "adapter/lib/adapter_locator.h"
#include "adapter/lib/os_type.h"
#include "adapter/shared/identifiers.h"
#include "regcfg/commands.h"
#include "regcfg/profile_store.h"

namespace regcfg {

std::optional<std::string> installedDriverKey() {
    if (!FindInstalledAdapter(DeviceIdList)) return std::nullopt;
    return driverKeyPath();
}

ExitCode checkInstalledDriver(const Variant& variant, std::string& driverKey) {
    const auto key = installedDriverKey();
    if (!key) return kExitNoAdapter;
    if (!registryIdentityMatches(*key, variant)) return kExitWrongDriver;
    // Set on success only; on failure the caller's string keeps what it held.
    driverKey = *key;
    return kExitSuccess;
}

ExitCode runConsoleUtility(const Variant& variant, std::span<const std::string> args,
                           std::ostream& out) {
    if (args.size() < 2) return kExitUsage;
    if (args[1].size() > 1) return kExitBadArguments;
    const CommandLine cmd{variant, args, out, GetOSType()};
    // An empty command passes the length test above; the zero character sends it to default, so it
    // ends as kExitUsage.
    switch (args[1].empty() ? '\0' : args[1][0]) {
        case '!':
            return usbHostCommand(cmd);
        case '#':
            return instanceCountCommand(cmd);
        case '@':
            return monitorCommand(cmd);
        case 'E':
            return storeTextCommand(cmd, false);
        case 'e':
            return storeTextCommand(cmd, true);
        case 'H':
            return networkNameCommand(cmd);
        case 'K':
            return writeKeysCommand(cmd);
        case 'M':
            return macAddressCommand(cmd);
        case 'R':
            return radioCommand(cmd);
        case 'V':
            return versionCommand(cmd);
        case 'W':
            return setKeyOneCommand(cmd, false);
        case 'w':
            return setKeyOneCommand(cmd, true);
        default:
            return kExitUsage;
    }
}

}  // namespace regcfg
