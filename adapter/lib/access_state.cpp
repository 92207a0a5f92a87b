/*
 * Routes the library's shared state through a per-task pointer, with the process-wide object as
 * fallback; nested scopes must end in reverse order.
 */
#include "adapter/lib/access_state.h"

#include "adapter/lib/driver_connection.h"
#include "platform/sched/scheduler.h"

namespace {

AccessState processState;
// Names the task's own pointer to its innermost scoped state.
constexpr char kTaskStateKey = 0;

AccessState*& taskState() {
    return reinterpret_cast<AccessState*&>(sched::Scheduler::taskPointer(&kTaskStateKey));
}

}  // namespace

AccessState& accessState() {
    AccessState* scoped = taskState();
    return scoped ? *scoped : processState;
}

ScopedAccessState::ScopedAccessState() : outer_(taskState()) {
    taskState() = &state_;
}

ScopedAccessState::~ScopedAccessState() {
    // Comes before the restore, so the call still runs with this scope's state current.
    uil_disconnect();
    taskState() = outer_;
}

const std::string& driverKeyPath() {
    return accessState().driverKeyPath;
}
win32::LONG lastRegistryError() {
    return accessState().lastRegError;
}
