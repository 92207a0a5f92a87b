// The tray menu's profile list: the stored profiles' names with their menu
// ids, the current one checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "monitor/launcher/launcher.h"
#include "monitor/profile_source.h"
#include "platform/ui/types.h"

namespace monitor {

class ProfileList {
  public:
    // Not on Windows XP, whose profiles are the system's.
    void Build(const LauncherHost& host, Launcher& launcher);
    // The list position of the current profile, -1 when it is not listed.
    int CurrentProfilePosition() const;

    std::vector<ProfileEntry> entries;
    uint32_t currentProfile = 0;
};

// The popup "Konfigurations&profil" of the tray menu (212) filled from
// the list.
void FillProfilePopup(const LauncherHost& host, const ProfileList& list, win32::HMENU trayPopup);

}  // namespace monitor
