/*
 * Switches the radio through a driver record and a registry value on Windows XP and through an
 * applet command elsewhere, and drops what was remembered about the old profile.
 */
#include "monitor/launcher/radio.h"

#include <array>

#include "adapter/lib/access_state.h"
#include "adapter/lib/adapter_locator.h"
#include "adapter/lib/applet_exports.h"
#include "adapter/lib/os_type.h"
#include "adapter/lib/registry_helpers.h"
#include "adapter/lib/registry_layout.h"
#include "adapter/shared/uil_codes.h"
#include "platform/win32/registry.h"

namespace monitor {

namespace {

// monitorWarnings bits a new profile makes stale: 0, 1 and 3.
constexpr uint16_t kProfileWarnings = 0x000B;

}  // namespace

void SetRadio(LauncherHost& host, Launcher& launcher, bool on) {
    if (host.osType() != OS_WINXP) {
        launcher.SendAppletCommand(on ? SMC_RADIO : SMC_RADIO + 1);
        return;
    }
    SessionView& session = host.session();
    session.OpenSession();
    if (session.level() >= 2) {
        // The leading 2 counts the words after it: the record id and the value.
        const std::array<uint16_t, 3> record = {2, rid::DriverEnable, static_cast<uint16_t>(on)};
        session.PutInfo(record);
        session.Action(UIL_ACT_APPLY);
    }
    // Runs whether or not the level allowed the record to be sent.
    session.CloseSession();
    // Independent of the session's level, but written only when an installed adapter is found.
    if (FindInstalledAdapter(host.deviceIds()))
        WriteRegDword(win32::HKEY_LOCAL_MACHINE, driverKeyPath(), kDriverEnable, on ? 1 : 0);
}

void AfterProfileChange(LauncherHost& host) {
    host.ClearWarnings(kProfileWarnings);
    host.stations().ResetLinkTest();
    host.stations().ForgetAccessPointName();
    host.modem().ForgetModemState();
}

}  // namespace monitor
