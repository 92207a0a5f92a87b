#include "adapter/lib/access_state.h"

#include "adapter/lib/driver_connection.h"

namespace {

AccessState processState;
thread_local AccessState* threadState = nullptr;

}  // namespace

AccessState& accessState() { return threadState ? *threadState : processState; }

ScopedAccessState::ScopedAccessState() : outer_(threadState) { threadState = &state_; }

ScopedAccessState::~ScopedAccessState() {
    uil_disconnect();
    threadState = outer_;
}

const std::string& driverKeyPath() { return accessState().driverKeyPath; }
win32::LONG lastRegistryError() { return accessState().lastRegError; }
