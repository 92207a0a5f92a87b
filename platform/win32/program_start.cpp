// The start-up code linked into each program of the machine: it runs before
// the program's own code (program_entry.h).
#include "platform/win32/program_entry.h"

namespace {

// Before the static objects of the program's own code.
__attribute__((constructor(101))) void startMachineProgram() {
    win32::enterMachineProgram();
}

}  // namespace
