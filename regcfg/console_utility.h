// The console configuration utility: one command letter and its arguments,
// answered through the exit code, a line on standard output or a global
// atom. The programs' main calls this; the tests call it in-process.
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "regcfg/exit_codes.h"
#include "regcfg/variant.h"

namespace regcfg {

// args as main received them: args[0] the program, args[1] the command.
// Writes to out only what the command prints. Keeps nothing between runs.
ExitCode runConsoleUtility(const Variant& variant, std::span<const std::string> args,
                           std::ostream& out);

}  // namespace regcfg
