// Threads of a program: each is a passive task of the simulated CPU
// (platform/sched/scheduler.h), on the handle table as a Waitable (waits.h).
//
// Rules the callers may rely on:
// - CreateThread starts the routine as a new passive task, ready at once
//   (it runs when the caller waits or yields); with CREATE_SUSPENDED it is
//   refused (ERROR_INVALID_PARAMETER, 87): no program here suspends threads.
//   The stack size and security attributes are accepted and not used. The
//   thread id, when asked for, is non-zero and unique in the process.
//   Failure: null with ERROR_NOT_ENOUGH_MEMORY (8), which tests can force.
// - The thread's handle is signalled when the routine has returned; the
//   thread keeps running when its handle is closed.
// - GetExitCodeThread gives STILL_ACTIVE (259) while it runs, then the
//   routine's result; ERROR_INVALID_HANDLE (6) for a handle that is no
//   thread.
// - Called from a task or from the thread driving the scheduler.
#pragma once

#include "platform/win32/types.h"
#include "platform/win32/waits.h"

namespace win32 {

struct SECURITY_ATTRIBUTES;

using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);
inline constexpr DWORD CREATE_SUSPENDED = 0x4;

HANDLE CreateThread(SECURITY_ATTRIBUTES* security, size_t stackSize, LPTHREAD_START_ROUTINE start,
                    void* parameter, DWORD flags, DWORD* threadId);
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
DWORD GetCurrentThreadId();

// For tests: while set, CreateThread fails with ERROR_NOT_ENOUGH_MEMORY.
void setThreadCreationFails(bool fail);

}  // namespace win32
