#include "platform/win32/last_error.h"

#include "platform/sched/scheduler.h"

namespace win32 {

// Per task: a new task, even on a reused thread, starts with 0.
constexpr unsigned kLastErrorSlot = sched::Scheduler::kLastErrorSlot;

DWORD GetLastError() {
    return static_cast<DWORD>(sched::Scheduler::taskLocal(kLastErrorSlot));
}

void SetLastError(DWORD code) {
    sched::Scheduler::taskLocal(kLastErrorSlot) = code;
}

}  // namespace win32
