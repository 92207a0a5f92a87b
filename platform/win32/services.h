// The service control manager: the machine's services, their states and
// the calls that start, stop and query them.
//
// Rules the callers may rely on:
// - The table: "WZCSVC" on XP (automatic: running after each start of the
//   machine; its key is "System\CurrentControlSet\Services\WZCSVC"). There is
//   no other service. On 2000 and NT 4 OpenService answers 1060; on 95, 98
//   and ME every call answers 120.
// - OpenSCManager opens "ServicesActive" (or null) only, else 1065; names of
//   services ignore case. A user who is no administrator gets 5 for any
//   right beyond querying, of the manager or of a service.
// - StartService: START_PENDING at once, RUNNING 500 ms later; 1056 when it
//   is not stopped, 1058 when its "Start" is 4 (disabled). ControlService
//   with SERVICE_CONTROL_STOP: STOP_PENDING in the status returned, STOPPED
//   500 ms later; 1062 when it is stopped, 1061 while it is pending; other
//   controls 1052. A handle lacking the right for a call gives 5; one that
//   is no service handle, 6.
// - The state lives in the machine directory ("services/<NAME>"), so every
//   process of the machine sees it; the service itself configures nothing.
//   Times are calendar times of the caller's scheduler (the system clock
//   outside one).
// - None of the calls waits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

namespace win32 {

struct SC_HANDLE__;
using SC_HANDLE = SC_HANDLE__*;

inline constexpr DWORD SC_MANAGER_CONNECT = 0x0001;
inline constexpr DWORD SC_MANAGER_ENUMERATE_SERVICE = 0x0004;
inline constexpr DWORD SC_MANAGER_QUERY_LOCK_STATUS = 0x0010;
inline constexpr DWORD SC_MANAGER_ALL_ACCESS = 0xF003F;
inline constexpr DWORD SERVICE_QUERY_CONFIG = 0x0001;
inline constexpr DWORD SERVICE_QUERY_STATUS = 0x0004;
inline constexpr DWORD SERVICE_ENUMERATE_DEPENDENTS = 0x0008;
inline constexpr DWORD SERVICE_START = 0x0010;
inline constexpr DWORD SERVICE_STOP = 0x0020;
inline constexpr DWORD SERVICE_INTERROGATE = 0x0080;
inline constexpr DWORD SERVICE_ALL_ACCESS = 0xF01FF;

inline constexpr DWORD SERVICE_CONTROL_STOP = 1;
inline constexpr DWORD SERVICE_CONTROL_INTERROGATE = 4;

inline constexpr DWORD SERVICE_WIN32_SHARE_PROCESS = 0x20;
inline constexpr DWORD SERVICE_STOPPED = 1;
inline constexpr DWORD SERVICE_START_PENDING = 2;
inline constexpr DWORD SERVICE_STOP_PENDING = 3;
inline constexpr DWORD SERVICE_RUNNING = 4;
inline constexpr DWORD SERVICE_ACCEPT_STOP = 1;

inline constexpr LONG ERROR_INVALID_SERVICE_CONTROL = 1052;
inline constexpr LONG ERROR_SERVICE_REQUEST_TIMEOUT = 1053;
inline constexpr LONG ERROR_SERVICE_ALREADY_RUNNING = 1056;
inline constexpr LONG ERROR_SERVICE_DISABLED = 1058;
inline constexpr LONG ERROR_SERVICE_DOES_NOT_EXIST = 1060;
inline constexpr LONG ERROR_SERVICE_CANNOT_ACCEPT_CTRL = 1061;
inline constexpr LONG ERROR_SERVICE_NOT_ACTIVE = 1062;
inline constexpr LONG ERROR_DATABASE_DOES_NOT_EXIST = 1065;

struct SERVICE_STATUS {
    DWORD dwServiceType;
    DWORD dwCurrentState;
    DWORD dwControlsAccepted;
    DWORD dwWin32ExitCode;
    DWORD dwServiceSpecificExitCode;
    DWORD dwCheckPoint;
    DWORD dwWaitHint;
};

SC_HANDLE OpenSCManager(const char* machineName, const char* databaseName, DWORD access);
SC_HANDLE OpenService(SC_HANDLE manager, const char* serviceName, DWORD access);
BOOL QueryServiceStatus(SC_HANDLE service, SERVICE_STATUS* status);
BOOL StartService(SC_HANDLE service, DWORD argc, const char** argv);
BOOL ControlService(SC_HANDLE service, DWORD control, SERVICE_STATUS* status);
BOOL CloseServiceHandle(SC_HANDLE handle);

namespace services {

// The edition's services, by their names.
std::vector<std::string> machineServices();
// The state now: SERVICE_STOPPED ... SERVICE_RUNNING; 0 for no such service.
DWORD stateOf(std::string_view name);
// "stopped", "starting", "stopping", "running"; "unknown" for anything else.
const char* stateName(DWORD state);
// What a start of the machine does: every automatic service running.
void startAutomaticServices();
// The registry entries of the edition's services (written at create).
LONG installServices();

namespace testing {
// The next start of the service fails with 1053; its next stop is refused
// with 1052. In this process only.
void failNextStart(std::string_view name);
void refuseNextStop(std::string_view name);
void clear();
}  // namespace testing
}  // namespace services
}  // namespace win32
