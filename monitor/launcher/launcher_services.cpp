/*
 * Passes the area's calls on to the launcher, the profile list and the free functions, lending
 * them the host and launcher it owns.
 */
#include "monitor/launcher/launcher_services.h"

#include "monitor/launcher/radio.h"

namespace monitor {

void LauncherServices::BuildProfileList(win32::HMENU trayPopup) {
    // The list must be built first, because filling the popup reads its entries and current
    // profile.
    profiles_.Build(*host_, launcher_);
    FillProfilePopup(*host_, profiles_, trayPopup);
}

void LauncherServices::BuildShortcutNames() {
    shortcut_ = monitor::BuildShortcutNames(*host_);
}

uint32_t LauncherServices::SendAppletCommand(uint32_t code) {
    return launcher_.SendAppletCommand(code);
}

int LauncherServices::GetAdapterCount() {
    return launcher_.GetAdapterCount();
}

void LauncherServices::AfterProfileChange() {
    // The qualification is needed: the bare name would find this member and not the free function.
    monitor::AfterProfileChange(*host_);
}

void LauncherServices::SetRadio(bool on) {
    monitor::SetRadio(*host_, launcher_, on);
}

int LauncherServices::OpenWirelessProperties() {
    return monitor::OpenWirelessProperties(*host_);
}

int LauncherServices::ZeroConfigService(int op) {
    return monitor::ZeroConfigService(*scm_, op);
}

int LauncherServices::CreateStartupShortcut() {
    // Refreshes the stored names, so no earlier call is required.
    BuildShortcutNames();
    return monitor::CreateStartupShortcut(*host_, shortcut_.program, shortcut_.folder,
                                          shortcut_.link, false);
}

}  // namespace monitor
