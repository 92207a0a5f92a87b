// The machine tool's description of a machine: its directory, edition,
// processors and user, and each installed adapter with its keys and
// identity values; its network (subnet, interfaces with their leases, the
// bound endpoints) and its services' states.
#pragma once

#include <ostream>

namespace machine {

// Prints the process's current machine.
void showMachine(std::ostream& out);

}  // namespace machine
