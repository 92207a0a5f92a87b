// Waiting on kernel objects: threads, processes and mutexes. Each of them is
// a Waitable on the handle table (handles.h).
//
// Rules the callers may rely on:
// - WaitForSingleObject(handle, ms) returns WAIT_OBJECT_0 once the object is
//   signalled (a thread or process that has ended; a mutex, which the caller
//   then owns), WAIT_TIMEOUT (258) when ms passed first, WAIT_FAILED with
//   ERROR_INVALID_HANDLE (6) for a handle that is no waitable object. 0 polls;
//   INFINITE waits for ever.
// - In a task it waits on the simulated CPU, so that other tasks run and, on
//   the simulated clock, a time-out costs no wall time. Outside any task
//   only a poll is possible: a longer wait on an object that is not
//   signalled yet fails with ERROR_INVALID_FUNCTION (1), except on a real
//   child process, which runs outside the simulated CPU: waiting on it
//   counts real time, in a task or not.
// - Closing the handle while a wait on it runs ends the object only when the
//   wait returns.
#pragma once

#include <memory>

#include "platform/sched/scheduler.h"
#include "platform/win32/handles.h"
#include "platform/win32/types.h"

namespace win32 {

inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
// GetExitCodeThread and GetExitCodeProcess of what still runs.
inline constexpr DWORD STILL_ACTIVE = 259;

class Waitable : public KernelObject {
  public:
    // True when signalled within the time-out (sched::kInfinite for ever,
    // 0 polls). Called on a task, or outside any task with 0 only.
    virtual bool waitFor(sched::Nanos timeout) = 0;
    // True when waitFor may block outside any task (it waits on the host).
    virtual bool waitsOnHost() const { return false; }
};

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// The time-out of a wait in scheduler time.
sched::Nanos waitTimeout(DWORD milliseconds);

}  // namespace win32
