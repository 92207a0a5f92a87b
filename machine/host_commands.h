// What the host commands (start, run, stop) share: their options, and what
// the host of the current machine boots: its edition and processors, the
// adapters its registry installs (each with its driver key), its radio
// scenario, and the driver module of its edition. The driver has no build
// for 95 and NT 4: there no driver runs unless one is named.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "machine/edition_layout.h"
#include "machine/host/host.h"
#include "machine/tool_support.h"

namespace machine {

// The host's log in the machine directory: what a background host writes.
inline constexpr const char* kHostLogFile = "host.log";
// Set for a host that start runs: the descriptor its report goes to, closed
// once the host serves.
inline constexpr const char* kReadyFdVariable = "TARNET_HOST_READY_FD";
// The last line of that report.
inline constexpr const char* kReadyOk = "ready";
inline constexpr const char* kReadyFailed = "ready with failures";

struct HostChoices {
    std::optional<std::string> driverModule;  // a module of the bin folder instead of the edition's
};
// Options of start and run: "--driver FILE" or "--driver=FILE". A problem
// for the usage message, or nothing.
std::optional<std::string> parseHostChoices(const ToolArgs& args, HostChoices& choices);

// The driver module of an edition, or none.
std::optional<DriverChoice> editionDriver(Edition edition);

// For the process's current machine. nullopt with a sentence in error when
// its radio scenario cannot be read.
std::optional<HostConfig> currentHostConfig(const HostChoices& choices, std::string& error);

// Ends the current machine's running programs, then halts and ends its
// host, reporting each on out: what was running, or nothing with a message
// on err when something still runs.
enum class Stopped { Nothing, Programs, Host };
std::optional<Stopped> stopMachine(std::ostream& out, std::ostream& err);

}  // namespace machine
