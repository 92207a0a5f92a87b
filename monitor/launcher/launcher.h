// The monitor's side of the applet: finding and loading the control-panel
// module, its version handshake, a command through SMConfigure, and the
// registry mailbox with the control panel for applets without the export.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "monitor/launcher_host.h"

namespace monitor {

// The applet's file names in order of trial; from the driver's name or
// from the template.
struct AppletNames {
    std::vector<std::string> files;
    bool fromDriver = false;
};
AppletNames AppletFileNames(const LauncherHost& host);
// The profile store of the current product code (the mailbox is there too).
std::string ProfileStoreKey(const LauncherHost& host);

class Launcher {
  public:
    explicit Launcher(LauncherHost& host) : host_(host) {}

    // The applet's result, 0, or 0x8000 when the command could not be delivered.
    uint32_t SendAppletCommand(uint32_t code);
    uint32_t GetCurrentProfile();
    int GetAdapterCount();

    bool busy() const { return launcherBusy_; }
    bool handshakeOff() const { return handshakeOff_; }

  private:
    struct Loaded;
    uint32_t viaExport(Loaded& applet, uint32_t code);
    uint32_t viaMailbox(Loaded& applet, uint32_t code);
    void stopTimer();
    void restartTimer();
    void show(const std::string& text, unsigned icon);
    void showResult(const Loaded& applet, const char* what);
    void showResult(const Loaded& applet, uint32_t r);

    LauncherHost& host_;
    bool launcherBusy_ = false;
    bool handshakeOff_ = false;
};

}  // namespace monitor
