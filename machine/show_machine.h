// The machine tool's description of a machine: its directory, edition,
// processors and user, and each installed adapter with its keys and
// identity values, then the radio scenario and the faults it tells the
// adapters to commit; its network (subnet, interfaces with their leases,
// the bound endpoints) and its services' states.
#pragma once

#include <ostream>

namespace machine {

// Prints the process's current machine; false when its radio scenario
// cannot be read (the reason is printed in its place).
bool showMachine(std::ostream& out);

}  // namespace machine
