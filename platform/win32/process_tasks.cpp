/*
 * Keeps the running task's program number in one task-local slot, where currentProcessId() reads
 * what bindProcess() stored.
 */
#include "platform/win32/process_tasks.h"

#include "platform/sched/scheduler.h"

namespace win32 {

namespace {
constexpr unsigned kProcessSlot = 1;
}

ProcessId currentProcessId() {
    return static_cast<ProcessId>(sched::Scheduler::taskLocal(kProcessSlot));
}

void bindProcess(ProcessId id) {
    sched::Scheduler::taskLocal(kProcessSlot) = id;
}

}  // namespace win32
