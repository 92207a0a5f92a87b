// What every area's narrow view of the monitor offers: the resource
// library's texts, icons and menus, the library itself, and the main window. An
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
    virtual win32::HICON Icon(unsigned id) const = 0;
    virtual win32::HMENU Menu(unsigned id) const = 0;
    virtual win32::HMODULE resourceLibrary() const = 0;
    // The main window while it exists, else null.
    virtual MainWindow* mainWindow() const = 0;
};

}  // namespace monitor
