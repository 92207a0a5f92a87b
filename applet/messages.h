// The applet's message boxes: their styles and the one function every box
// goes through; their text and caption ids are in string_ids.h.
#pragma once

#include "applet/string_ids.h"
#include "platform/ui/types.h"
#include "platform/ui/user32.h"

namespace applet {

inline constexpr win32::UINT kWarningStyle = win32::MB_SETFOREGROUND | win32::MB_ICONWARNING;
inline constexpr win32::UINT kAccessStyle = win32::MB_ICONWARNING;
inline constexpr win32::UINT kRestartQuestionStyle =
    win32::MB_SETFOREGROUND | win32::MB_ICONQUESTION | win32::MB_YESNO;
inline constexpr win32::UINT kRestartNoticeStyle = win32::MB_SETFOREGROUND | win32::MB_ICONQUESTION;

// The longest caption and text a box shows, without the zero; a longer
// formatted text is cut.
inline constexpr int kCaptionChars = 256;
inline constexpr int kTextChars = 512;

// Loads caption and text from instance, formats the text with the further
// arguments and shows the box; the box's answer.
int AppletMessageBox(win32::HINSTANCE instance, win32::UINT textId, win32::HWND owner,
                     win32::UINT captionId, win32::UINT style, ...);

// The access message: the current profile cannot be changed.
void ShowAccessMessage();

}  // namespace applet
