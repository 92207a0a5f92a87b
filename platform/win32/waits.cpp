/*
 * Turns a handle and a millisecond count into a wait on the Waitable behind it, and the outcome
 * into a return code.
 */
#include "platform/win32/waits.h"

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/win32/time.h"

namespace win32 {

sched::Nanos waitTimeout(DWORD milliseconds) {
    return milliseconds == INFINITE ? sched::kInfinite : sched::ms(milliseconds);
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    const auto object = lookupHandleAs<Waitable>(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    // Outside a task waitFor takes 0 only, so an object already signalled succeeds here even with
    // INFINITE.
    if (!sched::Scheduler::inTask() && !object->waitsOnHost()) {
        if (object->waitFor(0)) return WAIT_OBJECT_0;
        if (milliseconds == 0) return WAIT_TIMEOUT;
        SetLastError(ERROR_INVALID_FUNCTION);
        return WAIT_FAILED;
    }
    return object->waitFor(waitTimeout(milliseconds)) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

}  // namespace win32
