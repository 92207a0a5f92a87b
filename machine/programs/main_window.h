// What the machine's programs share about their main window: closing it
// ends the program's message loop.
#pragma once

#include "platform/ui/user32.h"

namespace machine {

// WM_CLOSE destroys the window, WM_DESTROY quits, WM_POWERBROADCAST is
// logged on stderr; the rest as DefWindowProc.
win32::LRESULT mainWindowProc(win32::HWND h, win32::UINT msg, win32::WPARAM wp, win32::LPARAM lp);
// Pumps the task's messages until the quit.
void runMessageLoop();

}  // namespace machine
