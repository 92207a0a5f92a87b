// The one entry of every GUI program of the machine (its own programs and
// the status monitor): the desktop joined to the machine, the view on the
// real clock, on the display when there is one (DISPLAY or WAYLAND_DISPLAY)
// and offscreen otherwise; TARNET_UI=screen or offscreen decides instead.
// WinHelp calls are written to the program's console; the desktop's windows
// are published for the machine tool (desktop_file.h). Qt's own notices go
// to the machine's kQtLogFile, not to the console.
#pragma once

#include <functional>

namespace machine {

// Where Qt's notices go, in the machine directory.
inline constexpr const char* kQtLogFile = "qt.log";

// Runs program as the user-interface task; returns its exit code.
int runGuiProgram(int argc, char** argv, std::function<int()> program);

// Whether the view goes offscreen, from the environment's settings.
bool guiOffscreen(const char* forced, const char* display, const char* wayland);

}  // namespace machine
