/*
 * Reads texts into 256-byte buffers that start zeroed, so a failed call gives an empty string and
 * a longer text comes back cut at 255 characters.
 */
#include "applet/editor/dialog_text.h"

#include "applet/applet_state.h"
#include "platform/ui/user32.h"

namespace applet {

std::string loadString(win32::UINT id) {
    char text[256] = {};
    win32::LoadString(appletState().resourceInstance, id, text, sizeof text);
    return text;
}

std::string itemText(win32::HWND dialog, int id) {
    char text[256] = {};
    win32::GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

}  // namespace applet
