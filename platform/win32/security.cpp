/*
 * Plays out the Windows sequence for a restart: open the process token, look up the shutdown
 * privilege, enable it, then call ExitWindowsEx. A token holds just a process id; the enabled flag
 * lives in the shared State under that id, so it outlasts the handle. An accepted request goes
 * both to this process's list and to the machine's log. The log's last line alone decides whether
 * a reboot is pending.
 */
#include "platform/win32/security.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

#include "platform/win32/ansi_case.h"
#include "platform/win32/errors.h"
#include "platform/win32/handles.h"
#include "platform/win32/last_error.h"
#include "platform/win32/machine_env.h"
#include "platform/win32/processes.h"
#include "platform/win32/program_image.h"
#include "platform/win32/time.h"

namespace win32 {

namespace {

constexpr LUID kShutdownLuid{19, 0};

// The mutex guards both the privilege flags and the request list.
struct State {
    std::mutex mutex;
    std::map<ProcessId, bool> shutdownEnabled;
    std::vector<ShutdownRequest> requests;
};

State& state() {
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static State* s = new State;
    return *s;
}

std::atomic<DWORD> tokenError{0};

class Token : public KernelObject {
  public:
    explicit Token(ProcessId p) : process(p) {}
    ProcessId process;
};

bool ntFamily() {
    return isNtFamily(MachineEnv::current().settings().edition);
}

std::string flagNames(UINT flags) {
    std::string out;
    // EWX_LOGOFF is 0, so its case means that none of the three masked bits is set. EWX_FORCE is
    // left out of the switch and appended afterwards: flags 6 give "EWX_REBOOT|EWX_FORCE".
    switch (flags & (EWX_SHUTDOWN | EWX_REBOOT | EWX_POWEROFF)) {
        case EWX_LOGOFF:
            out = "EWX_LOGOFF";
            break;
        case EWX_SHUTDOWN:
            out = "EWX_SHUTDOWN";
            break;
        case EWX_REBOOT:
            out = "EWX_REBOOT";
            break;
        default:
            out = "EWX_POWEROFF";
            break;
    }
    if (flags & EWX_FORCE) out += "|EWX_FORCE";
    return out;
}

void appendLog(const std::string& line) {
    std::ofstream out(MachineEnv::current().path(kShutdownLog), std::ios::app | std::ios::binary);
    out << crtTimeStamp() << ' ' << line << '\n';
}

constexpr const char* kStartedWord = "started";

}  // namespace

void setOpenProcessTokenError(DWORD error) {
    tokenError = error;
}

BOOL OpenProcessToken(HANDLE process, DWORD, HANDLE* token) {
    if (!ntFamily()) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return FALSE;
    }
    if (!token || process != GetCurrentProcess()) {
        SetLastError(token ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The error stays in force for later calls too, until it is set back to 0.
    if (DWORD e = tokenError.load()) {
        SetLastError(e);
        return FALSE;
    }
    HANDLE h = insertHandle(std::make_shared<Token>(currentProcessId()));
    if (h == INVALID_HANDLE_VALUE) return FALSE;
    *token = h;
    return TRUE;
}

BOOL LookupPrivilegeValue(const char* systemName, const char* name, LUID* luid) {
    if (!ntFamily()) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return FALSE;
    }
    if (!name || !luid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (systemName && *systemName) {
        SetLastError(ERROR_BAD_NETPATH);  // no other machines are on the network
        return FALSE;
    }
    if (!equalsIgnoreCaseAnsi(name, SE_SHUTDOWN_NAME)) {
        SetLastError(ERROR_NO_SUCH_PRIVILEGE);
        return FALSE;
    }
    *luid = kShutdownLuid;
    return TRUE;
}

BOOL AdjustTokenPrivileges(HANDLE handle, BOOL disableAll, TOKEN_PRIVILEGES* newState, DWORD,
                           TOKEN_PRIVILEGES* previousState, DWORD* returnLength) {
    if (!ntFamily()) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return FALSE;
    }
    const auto token = lookupHandleAs<Token>(handle);
    if (!token) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!disableAll && !newState) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The first lookup inserts false, so a process starts with the privilege disabled. The
    // reference serves both the old value reported below and the new one.
    bool& enabled = s.shutdownEnabled[token->process];
    // Filled before the change, so a caller can pass this structure back as newState to restore
    // the earlier setting.
    if (previousState) {
        previousState->PrivilegeCount = 1;
        previousState->Privileges[0] = {kShutdownLuid, enabled ? SE_PRIVILEGE_ENABLED : 0};
    }
    if (returnLength) *returnLength = sizeof(TOKEN_PRIVILEGES);
    if (disableAll) {
        enabled = false;
    } else {
        // Only the one privilege the token knows is looked at.
        for (DWORD i = 0; i < newState->PrivilegeCount && i < 1; ++i) {
            const LUID_AND_ATTRIBUTES& p = newState->Privileges[i];
            if (p.Luid.LowPart == kShutdownLuid.LowPart &&
                p.Luid.HighPart == kShutdownLuid.HighPart)
                enabled = (p.Attributes & SE_PRIVILEGE_ENABLED) != 0;
        }
    }
    // Callers check the last error even after TRUE, so a leftover value must not remain.
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL ExitWindowsEx(UINT flags, DWORD) {
    // A logoff, forced or not, has none of these bits and needs no privilege.
    const bool needsPrivilege = (flags & (EWX_SHUTDOWN | EWX_REBOOT | EWX_POWEROFF)) != 0;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (ntFamily() && needsPrivilege && !s.shutdownEnabled[currentProcessId()]) {
        SetLastError(ERROR_PRIVILEGE_NOT_HELD);
        return FALSE;
    }
    ShutdownRequest r{flags, programImage().path};
    // Logged before the move below empties r.program, and under the lock, so this process's log
    // lines and its list keep the same order.
    appendLog(flagNames(flags) + " " + r.program);
    s.requests.push_back(std::move(r));
    return TRUE;
}

std::vector<ShutdownRequest> shutdownRequests() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.requests;
}

bool rebootPending() {
    std::ifstream in(MachineEnv::current().path(kShutdownLog), std::ios::binary);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    // "YYYY-MM-DD HH:MM:SS word ...": the word after the stamp.
    if (last.size() < 20) return false;
    // The stamp takes 19 characters and a space, so the word starts at index 20. If no space
    // follows, as after "started", the length becomes huge and substr stops at the end of the
    // line.
    const std::string word = last.substr(20, last.find(' ', 20) - 20);
    // The second test accepts added flags, as in "EWX_REBOOT|EWX_FORCE".
    return word == "EWX_REBOOT" || word.rfind("EWX_REBOOT|", 0) == 0;
}

void markMachineStarted() {
    // Writing the line makes "started" the last word, which ends the pending state; without a
    // pending reboot the log does not grow.
    if (rebootPending()) appendLog(kStartedWord);
}

}  // namespace win32
