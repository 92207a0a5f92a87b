// Texts of the applet's windows: strings of the resource instance, and the
// text of a dialog's control.
#pragma once

#include <string>

#include "platform/ui/types.h"

namespace applet {

std::string loadString(win32::UINT id);
std::string itemText(win32::HWND dialog, int id);

}  // namespace applet
