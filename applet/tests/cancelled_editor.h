// A profile dialog that is cancelled at once, for programs that run the
// applet's entries with nobody to answer it.
#pragma once

#include "applet/areas.h"
#include "platform/ui/user32.h"

namespace applettest {

class CancelledEditor final : public applet::ProfileEditor {
  public:
    win32::INT_PTR run(win32::HWND) override { return win32::IDCANCEL; }
    void bringToFront() override {}
};

}  // namespace applettest
