#include "applet/applet_state.h"
#include "applet/messages.h"
#include "applet/registry_values.h"
#include "applet/restart_calls.h"
#include "applet/texts.h"
#include "applet/version_value.h"

namespace applet {

void RestartWindows() {
    const AppletState& s = appletState();
    const RestartCalls& calls = restartCalls();
    if (isNtFamily(s.osType)) {
        if (!calls.openToken()) {
            AppletMessageBox(s.resourceInstance, IDS_RESTART_NEEDED, nullptr, IDS_RESTART_CAPTION,
                             kRestartNoticeStyle);
            return;
        }
        calls.enablePrivilege(kShutdownPrivilege);
    }
    if (AppletMessageBox(s.resourceInstance, IDS_RESTART_NOW, nullptr, IDS_RESTART_CAPTION,
                         kRestartQuestionStyle) != win32::IDYES)
        return;
    WriteVersionValue();
    calls.reboot();
}

}  // namespace applet
