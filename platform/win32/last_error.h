// The calling thread's last-error code, as Win32 keeps it.
//
// Rules the callers may rely on:
// - One value per thread of execution: each task of the simulated CPU has
//   its own (also inside its outside calls), the driving thread and threads
//   outside the scheduler theirs. A new task starts at 0; read it only after
//   a call that failed, as on Windows.
// - The stand-in's calls set it when they fail, and where Windows also sets
//   it on success (CreateFile's ERROR_ALREADY_EXISTS); a call that succeeds
//   otherwise leaves it alone.
// - Neither call blocks.
#pragma once

#include "platform/win32/types.h"

namespace win32 {

DWORD GetLastError();
void SetLastError(DWORD code);

}  // namespace win32
