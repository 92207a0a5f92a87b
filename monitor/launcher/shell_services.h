// The shell and services the monitor reaches on Windows XP, and the startup
// shortcut: the wireless-properties page of the adapter's interface, the
// wireless configuration service, and the link in the startup folder.
#pragma once

#include <memory>
#include <string>

#include "monitor/launcher_host.h"

namespace monitor {

// 1 when the shell opened the page of the installed adapter's interface.
int OpenWirelessProperties(const LauncherHost& host);

// The service control manager as the monitor uses it: the machine's, or a
// test's script.
class ServiceControl {
  public:
    virtual ~ServiceControl() = default;
    // The service's state after the call (query 1, start 2, stop 3); 0 for
    // every failure.
    virtual int run(const char* database, const char* service, int op) = 0;
};
std::unique_ptr<ServiceControl> makeServiceControl();

// op 1 query, 2 start, 3 stop: the state, 4 running; 0 on failure.
int ZeroConfigService(ServiceControl& scm, int op);
bool ZeroConfigRunning(ServiceControl& scm);

struct ShortcutNames {
    std::string program;  // the program's own path
    std::string folder;   // its folder
    std::string link;     // 1501, a blank, 1490
};
ShortcutNames BuildShortcutNames(const LauncherHost& host);
// 1 when the link (or the folder, asFolder) was made under "StartupFolder".
int CreateStartupShortcut(const LauncherHost& host, const std::string& target,
                          const std::string& folder, const std::string& linkName, bool asFolder);

}  // namespace monitor
