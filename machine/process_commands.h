// What stop shares with the process commands.
#pragma once

#include <ostream>

namespace machine {

// Ends the machine's running programs (their runners log the ends); the
// number it ended.
int endRunningProcesses(std::ostream& out);

}  // namespace machine
