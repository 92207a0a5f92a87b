#include "applet/restart_calls.h"

namespace applet {

namespace {

// The machine has no token or reboot calls yet: the token cannot be
// opened, which the restart reports as a restart the user must do.
bool noToken() {
    return false;
}
void noPrivilege(const char*) {}
void noReboot() {}

constexpr RestartCalls kSystemCalls{noToken, noPrivilege, noReboot};
const RestartCalls* current = &kSystemCalls;

}  // namespace

const RestartCalls& restartCalls() {
    return *current;
}

ScopedRestartCalls::ScopedRestartCalls(const RestartCalls& calls) : previous_(current) {
    current = &calls;
}

ScopedRestartCalls::~ScopedRestartCalls() {
    current = previous_;
}

}  // namespace applet
