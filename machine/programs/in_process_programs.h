// The machine's own programs (the control-panel host, Notepad, the IP
// renewal programs) registered as in-process programs at every place the
// machine's edition keeps them, so that a TestMachine's starts of them reach
// its in-process driver and network on its scheduler. The GUI programs open
// their windows on the process's current desktop (ui::Desktop::current()).
//
// A TestMachine registers those that reach the driver or the network (the
// control-panel host, whose applets do, and the renewal programs); a test
// with a desktop of its own registers Notepad too (tests/desktop_machine.h),
// elsewhere it starts as a real child.
#pragma once

#include <string>

#include "platform/win32/machine_env.h"

namespace machine {

// Those the machine was made without stay missing.
void registerMachinePrograms(win32::Edition edition);
void unregisterMachinePrograms(win32::Edition edition);
void registerNotepad(win32::Edition edition);
void unregisterNotepad(win32::Edition edition);
// What the in-process runs printed on their consoles, in order; take()
// empties it.
std::string takeProgramOutput();

}  // namespace machine
