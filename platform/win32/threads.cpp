/*
 * Runs each created thread as a scheduler task and reports on it through a Thread object on the
 * handle table. CreateThread registers the object, then spawns a task that binds the caller's
 * process, stores the thread id, runs the routine and signals done. GetExitCodeThread reads the
 * result from the same object.
 */
#include "platform/win32/threads.h"

#include <atomic>
#include <memory>

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/win32/process_tasks.h"

namespace win32 {

namespace {

std::atomic<bool> creationFails{false};
std::atomic<DWORD> nextThreadId{0x100};

class Thread : public Waitable {
  public:
    sched::Event done{sched::Event::Kind::Manual};
    DWORD exitCode = STILL_ACTIVE;
    DWORD id = 0;

    bool waitFor(sched::Nanos timeout) override { return done.wait(timeout); }
};

// Ids of the threads the program started; the driving thread and other
// tasks get theirs on first use.
constexpr unsigned kThreadIdSlot = 2;

}  // namespace

void setThreadCreationFails(bool fail) {
    creationFails = fail;
}

DWORD GetCurrentThreadId() {
    uint64_t& id = sched::Scheduler::taskLocal(kThreadIdSlot);
    // Zero means no id yet. CreateThread stores one for its tasks from the same counter, so the
    // two sources do not collide: 0x100, 0x104 and so on.
    if (id == 0) id = nextThreadId.fetch_add(4);
    return static_cast<DWORD>(id);
}

HANDLE CreateThread(SECURITY_ATTRIBUTES*, size_t, LPTHREAD_START_ROUTINE start, void* parameter,
                    DWORD flags, DWORD* threadId) {
    if (!start || (flags & CREATE_SUSPENDED)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (creationFails) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto thread = std::make_shared<Thread>();
    thread->id = nextThreadId.fetch_add(4);
    HANDLE handle = insertHandle(thread);
    if (handle == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (threadId) *threadId = thread->id;
    const ProcessId owner = currentProcessId();
    // The task shares ownership of the Thread, so it can still store the result after the handle
    // is closed.
    sched::Scheduler::current().spawn(
        [thread, start, parameter, owner] {
            bindProcess(owner);
            sched::Scheduler::taskLocal(kThreadIdSlot) = thread->id;
            // Stored before done is set, so a waiter woken by it finds the result in place.
            thread->exitCode = start(parameter);
            thread->done.set();
        },
        {"thread"});
    return handle;
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exitCode) {
    const auto thread = lookupHandleAs<Thread>(handle);
    if (!thread || !exitCode) {
        SetLastError(thread ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = thread->exitCode;
    return TRUE;
}

}  // namespace win32
