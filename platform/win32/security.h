// The process token's privileges and the request to restart Windows.
//
// Rules the callers may rely on:
// - On the NT family: OpenProcessToken of GetCurrentProcess() gives a token
//   handle (tests can make it fail with a given error);
//   LookupPrivilegeValue(NULL or "", name) knows "SeShutdownPrivilege" in any
//   case (ERROR_NO_SUCH_PRIVILEGE, 1313, for other names); AdjustTokenPrivileges
//   enables or disables it for the process, returning TRUE with the last
//   error 0: every user of the machine holds the privilege, administrator or
//   not. On 95, 98 and ME the three calls fail with
//   ERROR_CALL_NOT_IMPLEMENTED (120).
// - ExitWindowsEx: on the NT family EWX_SHUTDOWN, EWX_REBOOT and
//   EWX_POWEROFF need the privilege enabled (else FALSE, ERROR_PRIVILEGE_NOT_HELD
//   1314); on 95, 98 and ME nothing is needed. Nothing shuts down: a request
//   is kept (shutdownRequests) and written as a line of the machine
//   directory's "shutdown.log", and stays pending until the machine next
//   starts (markMachineStarted). It returns TRUE at once.
// - None of the calls waits on the scheduler.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace win32 {

struct LUID {
    DWORD LowPart;
    LONG HighPart;
};
struct LUID_AND_ATTRIBUTES {
    LUID Luid;
    DWORD Attributes;
};
struct TOKEN_PRIVILEGES {
    DWORD PrivilegeCount;
    LUID_AND_ATTRIBUTES Privileges[1];
};
static_assert(sizeof(TOKEN_PRIVILEGES) == 16);

inline constexpr DWORD TOKEN_ADJUST_PRIVILEGES = 0x0020;
inline constexpr DWORD TOKEN_QUERY = 0x0008;
inline constexpr DWORD SE_PRIVILEGE_ENABLED = 0x2;
inline constexpr const char* SE_SHUTDOWN_NAME = "SeShutdownPrivilege";

inline constexpr UINT EWX_LOGOFF = 0;
inline constexpr UINT EWX_SHUTDOWN = 1;
inline constexpr UINT EWX_REBOOT = 2;
inline constexpr UINT EWX_FORCE = 4;
inline constexpr UINT EWX_POWEROFF = 8;

BOOL OpenProcessToken(HANDLE process, DWORD access, HANDLE* token);
BOOL LookupPrivilegeValue(const char* systemName, const char* name, LUID* luid);
BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, TOKEN_PRIVILEGES* newState,
                           DWORD bufferLength, TOKEN_PRIVILEGES* previousState,
                           DWORD* returnLength);
BOOL ExitWindowsEx(UINT flags, DWORD reserved);

struct ShutdownRequest {
    UINT flags = 0;
    std::string program;  // the requesting program's Windows path
};

// The requests this process made, in order.
std::vector<ShutdownRequest> shutdownRequests();
// The machine's log: whether a request came after the last start, and the
// line a start writes.
bool rebootPending();
void markMachineStarted();
inline constexpr const char* kShutdownLog = "shutdown.log";

// For tests: OpenProcessToken fails with this error (0: it works).
void setOpenProcessTokenError(DWORD error);

}  // namespace win32
