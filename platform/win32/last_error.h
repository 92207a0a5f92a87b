// The calling thread's last-error code, as Win32 keeps it.
//
// Rules the callers may rely on:
// - One value per thread of execution: each task of the simulated CPU has
//   its own while it runs (every task runs on a thread of its own), the
//   driving thread and threads outside the scheduler theirs. A new thread
//   starts at 0; a task that a pooled thread ran before may start with that
//   task's last value, so read it only after a call that failed, as on
//   Windows.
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
