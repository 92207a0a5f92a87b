#include "applet/seams.h"
#include "platform/ui/user32.h"

namespace applet {

// The editor is not built into this module yet: it ends as after Cancel.
win32::INT_PTR RunProfileDialog(win32::HWND) {
    return win32::IDCANCEL;
}

}  // namespace applet
