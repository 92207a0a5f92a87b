// The shutdown privilege and restart requests per edition: nothing
// restarts, the request is kept and logged in the machine's shutdown.log.
#include "platform/win32/security.h"

#include <gtest/gtest.h>

#include "platform/sched/scheduler.h"
#include "platform/tests/temp_machine.h"
#include "platform/win32/errors.h"
#include "platform/win32/handles.h"
#include "platform/win32/last_error.h"
#include "platform/win32/processes.h"

using namespace win32;
using win32::testing::TempMachine;

namespace {

// The applet's restart: the token steps on the NT family, then the request.
DWORD restart(bool enable) {
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        TOKEN_PRIVILEGES p{};
        if (!LookupPrivilegeValue(nullptr, SE_SHUTDOWN_NAME, &p.Privileges[0].Luid))
            return GetLastError();
        p.PrivilegeCount = 1;
        // With 0 the call still succeeds but leaves the privilege disabled, so the refusal comes
        // later, from ExitWindowsEx.
        p.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
        if (!AdjustTokenPrivileges(token, FALSE, &p, 0, nullptr, nullptr)) return GetLastError();
        CloseHandle(token);
    } else if (GetLastError() != static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED)) {
        // ERROR_CALL_NOT_IMPLEMENTED is how the Windows 95 family answers, having no process
        // tokens; it goes straight on to the request. Any other error ends the attempt.
        return GetLastError();
    }
    return ExitWindowsEx(EWX_REBOOT, 0) ? 0 : GetLastError();
}

TEST(Security, RestartNeedsThePrivilegeOnlyOnTheNtFamily) {
    // The result is 0 for success or else the last error. Only the NT-family rows with enable
    // false expect 1314.
    struct Case {
        Edition edition;
        bool enable;
        DWORD result;
    } cases[] = {
        {Edition::Win95, false, 0},    {Edition::Win98, false, 0}, {Edition::WinME, false, 0},
        {Edition::NT4, false, 1314},   {Edition::NT4, true, 0},    {Edition::Win2000, true, 0},
        {Edition::WinXP, false, 1314}, {Edition::WinXP, true, 0},
    };
    for (const Case& c : cases) {
        TempMachine machine({c.edition});
        // The list may already hold requests from earlier cases, so its growth is checked: by one
        // when granted, by none when refused.
        const size_t before = shutdownRequests().size();
        EXPECT_EQ(restart(c.enable), c.result) << editionName(c.edition);
        EXPECT_EQ(rebootPending(), c.result == 0);
        EXPECT_EQ(shutdownRequests().size(), before + (c.result == 0 ? 1 : 0));
        if (c.result == 0) {
            EXPECT_EQ(shutdownRequests().back().flags, EWX_REBOOT);
            const std::string log = machine.read("machine/shutdown.log");
            // The leading space and the closing line break pin the end of the entry: the flag's
            // name, then the path of the program that asked.
            EXPECT_NE(log.find(" EWX_REBOOT C:\\Program Files\\Tarnet\\security_test\n"),
                      std::string::npos)
                << log;
            // Clears the pending restart, which a refused case coming next relies on: WinXP
            // without the privilege follows Win2000 with it and expects none.
            markMachineStarted();
            EXPECT_FALSE(rebootPending());
            EXPECT_NE(machine.read("machine/shutdown.log").find(" started\n"), std::string::npos);
        }
        // Disable it again for the next case of this process.
        HANDLE token = nullptr;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token)) {
            // TRUE disables all privileges of the token, and the new state is then ignored, hence
            // the nullptr. Where there are no tokens the open fails and there is nothing to undo.
            AdjustTokenPrivileges(token, TRUE, nullptr, 0, nullptr, nullptr);
            CloseHandle(token);
        }
    }
}

TEST(Security, TokenErrors) {
    TempMachine machine;
    HANDLE token = nullptr;
    // Stays in force until it is set back to 0 below, or later opens would fail too.
    setOpenProcessTokenError(ERROR_ACCESS_DENIED);
    EXPECT_FALSE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    setOpenProcessTokenError(0);
    LUID luid{};
    // Privilege names match without regard to case.
    EXPECT_TRUE(LookupPrivilegeValue("", "seshutdownprivilege", &luid));
    // The simulated lookup refuses this name, though Windows itself knows it.
    EXPECT_FALSE(LookupPrivilegeValue(nullptr, "SeDebugPrivilege", &luid));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_PRIVILEGE));
    // The handle is a made-up number that no OpenProcessToken call returned here.
    EXPECT_FALSE(
        AdjustTokenPrivileges(reinterpret_cast<HANDLE>(0x44), FALSE, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(ExitWindowsEx(EWX_LOGOFF, 0));  // logging off needs no privilege
    // Logging off succeeds without counting as a restart.
    EXPECT_FALSE(rebootPending());
}

}  // namespace
