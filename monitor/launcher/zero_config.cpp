// The XP wireless configuration service, through the service control
// manager.
#include "monitor/launcher/shell_services.h"
#include "platform/win32/services.h"

namespace monitor {

namespace {

constexpr const char* kDatabase = "ServicesActive";
constexpr const char* kService = "WZCSVC";
constexpr int kRunning = 4;

// Opens the manager and the service afresh for each request and closes both before returning, so
// no handle outlives a call. The result is a Windows service state, or 0 if any step fails; real
// states start at 1, so the two cannot be confused.
class MachineServices : public ServiceControl {
  public:
    int run(const char* database, const char* service, int op) override {
        win32::SC_HANDLE manager =
            win32::OpenSCManager(nullptr, database, win32::SC_MANAGER_ALL_ACCESS);
        if (!manager) return 0;
        int state = 0;
        // op 1 queries, 2 starts and 3 stops. An accepted start is reported as running without a
        // second query, while a stop returns the state the service gave in its answer.
        if (win32::SC_HANDLE s = win32::OpenService(manager, service, win32::SERVICE_ALL_ACCESS)) {
            win32::SERVICE_STATUS status{};
            if (op == 1 && win32::QueryServiceStatus(s, &status))
                state = static_cast<int>(status.dwCurrentState);
            else if (op == 2 && win32::StartService(s, 0, nullptr))
                state = kRunning;
            else if (op == 3 && win32::ControlService(s, win32::SERVICE_CONTROL_STOP, &status))
                state = static_cast<int>(status.dwCurrentState);
            win32::CloseServiceHandle(s);
        }
        win32::CloseServiceHandle(manager);
        return state;
    }
};

}  // namespace

std::unique_ptr<ServiceControl> makeServiceControl() {
    return std::make_unique<MachineServices>();
}

int ZeroConfigService(ServiceControl& scm, int op) {
    if (op < 1 || op > 3) return 0;
    return scm.run(kDatabase, kService, op);
}

// A failed query yields 0 and so reads as not running.
bool ZeroConfigRunning(ServiceControl& scm) {
    return ZeroConfigService(scm, 1) == kRunning;
}

}  // namespace monitor
