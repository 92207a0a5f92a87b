// "!", "#", "@" and "V": questions about the installation, answered by
// atoms, exit codes and the version line.
#include <algorithm>
#include <cstdio>

#include "platform/win32/atoms.h"
#include "regcfg/commands.h"
#include "regcfg/installation_queries.h"
#include "regcfg/texts.h"

namespace regcfg {

namespace {

constexpr size_t kNoArguments = 2;

// The atom stays in the global table for the calling script; its failure
// to be added changes nothing of the answer.
void addAtom(const char* name) {
    win32::GlobalAddAtom(name);
}

}  // namespace

ExitCode usbHostCommand(const CommandLine& cmd) {
    if (!cmd.variant.probesUsbHost) return kExitSuccess;
    addAtom(openHostControllerPresent() ? kAtomUsbOpenHost : kAtomUsbNoOpenHost);
    return kExitSuccess;
}

ExitCode instanceCountCommand(const CommandLine& cmd) {
    if (cmd.argc() != kNoArguments) return kExitBadArguments;
    const bool one = countAdapterInstances(cmd.osType) < 2;
    addAtom(one ? kAtomOneInstalled : kAtomMoreInstalled);
    return one ? kExitOneInstalled : kExitMoreInstalled;
}

ExitCode monitorCommand(const CommandLine& cmd) {
    if (cmd.argc() != kNoArguments) return kExitBadArguments;
    const bool installed = statusMonitorInstalled();
    addAtom(installed ? kAtomMonitorInstalled : kAtomMonitorAbsent);
    return installed ? kExitMonitorInstalled : kExitMonitorAbsent;
}

ExitCode versionCommand(const CommandLine& cmd) {
    if (cmd.argc() != kNoArguments) return kExitBadArguments;
    char line[96];
    const int n = std::snprintf(line, sizeof line, kVersionFormat, cmd.variant.programName,
                                cmd.variant.variant, cmd.variant.version);
    if (n > 0) cmd.print(std::string_view(line, std::min(static_cast<size_t>(n), sizeof line - 1)));
    return kExitSuccess;
}

}  // namespace regcfg
