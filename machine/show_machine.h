// The machine tool's description of a machine: its directory, edition,
// processors and user, and each installed adapter with its keys and
// identity values.
#pragma once

#include <ostream>

namespace machine {

// Prints the process's current machine.
void showMachine(std::ostream& out);

}  // namespace machine
