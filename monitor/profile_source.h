// The stored profiles as the menus list them: what the status window needs
// of the launcher, which owns the list and asks the applet for the current
// profile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace monitor {

struct ProfileEntry {
    std::string name;
    uint32_t number = 0;
    uint32_t menuId = 0;  // 0 for the placeholder "Leer"
};

class ProfileSource {
  public:
    virtual ~ProfileSource() = default;
    // Reads the stored profiles and the current one again.
    virtual void RebuildProfiles() = 0;
    // Asks the applet for the current profile again, the list kept.
    virtual void RereadCurrentProfile() = 0;
    virtual const std::vector<ProfileEntry>& profileEntries() const = 0;
    // The list position of the current profile, -1 when it is not listed.
    virtual int CurrentProfilePosition() const = 0;
};

}  // namespace monitor
