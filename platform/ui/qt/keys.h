// Keys from Qt to the model: the virtual-key code of a Qt key, and what a
// key pressed in a top-level window's frame makes the user do there.
#pragma once

#include <functional>

#include "platform/ui/types.h"
#include "platform/ui/user.h"

class QKeyEvent;

namespace ui::qt {

// 0 for a key the model has no code for (characters go as text).
win32::WPARAM virtualKey(int qtKey);

// The key as input to `top`'s model window: a key of its own (Tab, Enter,
// Escape, the arrows ...), the characters it types, or Alt+F4, which closes
// the window; empty when it is none of these (another Ctrl or Alt chord, a
// lone modifier).
std::function<void(User&)> frameKey(win32::HWND top, const QKeyEvent& e);

}  // namespace ui::qt
