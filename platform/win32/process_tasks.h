// Which program of this host process a task belongs to. The host process is
// program 0; programs started in-process (processes.h) run as tasks with a
// number of their own, so that their handles close when they end, as a
// Windows process's do. The threads a program starts belong to it.
#pragma once

#include <cstdint>

namespace win32 {

using ProcessId = uint32_t;

// The running task's program, 0 outside in-process programs.
ProcessId currentProcessId();
// Binds the running task (or the driving thread) to a program.
void bindProcess(ProcessId id);

}  // namespace win32
