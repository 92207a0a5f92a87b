/*
 * Offers a reboot in a message box and requests it on Yes, after the version value is written. On
 * the NT family the process token is opened first; if that fails, the user gets a notice instead
 * of the question and nothing else happens.
 */
#include "applet/restart.h"

#include "adapter/lib/os_type.h"
#include "applet/applet_state.h"
#include "applet/messages.h"
#include "applet/texts.h"
#include "applet/version_value.h"
#include "platform/win32/handles.h"
#include "platform/win32/processes.h"
#include "platform/win32/security.h"

namespace applet {

void RestartWindows() {
    const AppletState& s = appletState();
    if (isNtFamilyOs(s.osType)) {
        win32::HANDLE token = nullptr;
        if (!win32::OpenProcessToken(win32::GetCurrentProcess(),
                                     win32::TOKEN_ADJUST_PRIVILEGES | win32::TOKEN_QUERY, &token)) {
            AppletMessageBox(s.resourceInstance, IDS_RESTART_NEEDED, nullptr, IDS_RESTART_CAPTION,
                             kRestartNoticeStyle);
            return;
        }
        win32::TOKEN_PRIVILEGES privileges{};
        privileges.PrivilegeCount = 1;
        // The NT family refuses the reboot request unless this privilege is enabled, and a process
        // usually holds it disabled.
        win32::LookupPrivilegeValue(nullptr, kShutdownPrivilege, &privileges.Privileges[0].Luid);
        privileges.Privileges[0].Attributes = win32::SE_PRIVILEGE_ENABLED;
        win32::AdjustTokenPrivileges(token, 0, &privileges, 0, nullptr, nullptr);
        win32::CloseHandle(token);
    }
    if (AppletMessageBox(s.resourceInstance, IDS_RESTART_NOW, nullptr, IDS_RESTART_CAPTION,
                         kRestartQuestionStyle) != win32::IDYES)
        return;
    // This comes before the reboot request, which returns at once while the shutdown may already
    // be ending processes.
    WriteVersionValue();
    win32::ExitWindowsEx(win32::EWX_REBOOT, 0);
}

}  // namespace applet
