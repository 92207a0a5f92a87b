// What every area's narrow view of the monitor offers: the resource
// library's texts, icons and menus, the library itself, the main window
// and the program's name. An
// area's own view adds what only it needs.
#pragma once

#include <string>

#include "platform/ui/types.h"

namespace monitor {

class MainWindow;

class MonitorHost {
  public:
    virtual ~MonitorHost() = default;
    virtual std::string Text(unsigned id) const = 0;
    // A switch among the texts: set when it reads "TRUE".
    bool TextIsTrue(unsigned id) const { return Text(id) == "TRUE"; }
    virtual win32::HICON Icon(unsigned id) const = 0;
    virtual win32::HMENU Menu(unsigned id) const = 0;
    virtual win32::HMODULE resourceLibrary() const = 0;
    // The main window while it exists, else null.
    virtual MainWindow* mainWindow() const = 0;
    // Its handle, where commands and owned windows go.
    virtual win32::HWND mainWindowHandle() const = 0;
    // The caption of the monitor's message boxes.
    virtual const std::string& appName() const = 0;
};

}  // namespace monitor
