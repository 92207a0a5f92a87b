// The commands of the console utility, one function each, and what they
// share.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "regcfg/exit_codes.h"
#include "regcfg/variant.h"

namespace regcfg {

struct CommandLine {
    const Variant& variant;
    std::span<const std::string> args;  // [0] the program, [1] the command
    std::ostream& out;
    uint32_t osType;

    size_t argc() const { return args.size(); }
    std::string_view arg(size_t i) const { return args[i]; }
    void print(std::string_view text) const {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
};

// The installed adapter's driver key (the locator's driver key path), when
// an adapter is installed.
std::optional<std::string> installedDriverKey();
// The adapter is installed and the driver key's identity is the build's:
// kExitSuccess with driverKey set, else kExitNoAdapter or kExitWrongDriver.
ExitCode checkInstalledDriver(const Variant& variant, std::string& driverKey);

ExitCode usbHostCommand(const CommandLine& cmd);               // !
ExitCode instanceCountCommand(const CommandLine& cmd);         // #
ExitCode monitorCommand(const CommandLine& cmd);               // @
ExitCode versionCommand(const CommandLine& cmd);               // V
ExitCode storeTextCommand(const CommandLine& cmd, bool send);  // E, e
ExitCode writeKeysCommand(const CommandLine& cmd);             // K
ExitCode setKeyOneCommand(const CommandLine& cmd, bool hex);   // W, w
ExitCode networkNameCommand(const CommandLine& cmd);           // H
ExitCode macAddressCommand(const CommandLine& cmd);            // M
ExitCode radioCommand(const CommandLine& cmd);                 // R

}  // namespace regcfg
