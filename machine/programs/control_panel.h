// control.exe, the control-panel host of the machine: it loads applet
// modules by their full path and talks to their CPlApplet
// (platform/ui/cpl.h).
//
// - No argument: the window "Systemsteuerung" lists the applets of the
//   installation's module (QNKIV51B.CPL on 2000 and XP, QNKIV51.CPL
//   elsewhere, in the system folder) with their names and icons; a double
//   click opens one with the window as its parent. Closing the window stops
//   the applets, ends the module and the program (exit 0).
// - `control FILE`: FILE in the system folder (or a full path) opens its
//   first applet with a hidden top-level window as parent, then the applets
//   are stopped and the module is freed (exit 0).
// - The messages: CPL_INIT, CPL_GETCOUNT, CPL_INQUIRE per applet, then
//   CPL_NEWINQUIRE where its name or icon is dynamic (0), CPL_DBLCLK,
//   CPL_STOP per applet, CPL_EXIT. A module that does not load, has no
//   CPlApplet or refuses CPL_INIT is freed with a line on err: exit 1.
// - Runs on the program's user-interface task; it returns when it is done.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace machine {

inline constexpr const char* kControlPanelCaption = "Systemsteuerung";

int runControlPanel(const std::vector<std::string>& args, std::ostream& err);

}  // namespace machine
