// The launcher area as the core sees it: the applet launcher, the tray
// menu's profile list and the radio, the XP page and service, and the
// startup shortcut.
#pragma once

#include <memory>

#include "monitor/areas.h"
#include "monitor/launcher/launcher.h"
#include "monitor/launcher/profile_menu.h"
#include "monitor/launcher/shell_services.h"

namespace monitor {

class LauncherServices final : public LauncherArea, public ProfileSource {
  public:
    explicit LauncherServices(std::unique_ptr<LauncherHost> host)
        : host_(std::move(host)), launcher_(*host_) {}

    void BuildProfileList(win32::HMENU trayPopup) override;
    void BuildShortcutNames() override;
    uint32_t SendAppletCommand(uint32_t code) override;
    int GetAdapterCount() override;
    void AfterProfileChange() override;
    void SetRadio(bool on) override;
    int OpenWirelessProperties() override;
    int ZeroConfigService(int op) override;
    int CreateStartupShortcut() override;

    void RebuildProfiles() override { profiles_.Build(*host_, launcher_); }
    void RereadCurrentProfile() override {
        profiles_.currentProfile = launcher_.GetCurrentProfile();
    }
    const std::vector<ProfileEntry>& profileEntries() const override { return profiles_.entries; }
    int CurrentProfilePosition() const override { return profiles_.CurrentProfilePosition(); }

    Launcher& launcher() { return launcher_; }
    ProfileList& profiles() { return profiles_; }
    const ProfileList& profiles() const { return profiles_; }
    // Tests put a scripted service control manager in place.
    void setServiceControl(std::unique_ptr<ServiceControl> scm) { scm_ = std::move(scm); }

  private:
    std::unique_ptr<LauncherHost> host_;
    Launcher launcher_;
    ProfileList profiles_;
    std::unique_ptr<ServiceControl> scm_ = makeServiceControl();
    ShortcutNames shortcut_;
};

}  // namespace monitor
