// The radio switch: on Windows XP the monitor's own request to the driver
// and the driver key, elsewhere the applet's command; and what a profile
// change resets.
#pragma once

#include "monitor/launcher/launcher.h"

namespace monitor {

void SetRadio(LauncherHost& host, Launcher& launcher, bool on);
void AfterProfileChange(LauncherHost& host);

}  // namespace monitor
