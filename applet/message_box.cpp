#include <cstdarg>
#include <cstdio>

#include "applet/applet_state.h"
#include "applet/messages.h"

namespace applet {

int AppletMessageBox(win32::HINSTANCE instance, win32::UINT textId, win32::HWND owner,
                     win32::UINT captionId, win32::UINT style, ...) {
    char caption[kCaptionChars + 1] = {};
    char format[kTextChars + 1] = {};
    char text[kTextChars + 1] = {};
    win32::LoadString(instance, captionId, caption, sizeof caption);
    win32::LoadString(instance, textId, format, sizeof format);
    va_list args;
    va_start(args, style);
    // Bounded: names from the registry and formats from a language library
    // must not run past the text.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return win32::MessageBox(owner, text, caption, style);
}

void ShowAccessMessage() {
    const AppletState& s = appletState();
    AppletMessageBox(s.resourceInstance, IDS_NO_PRIVILEGE, s.owner, IDS_ACCESS_ERROR_CAPTION,
                     kAccessStyle);
}

}  // namespace applet
