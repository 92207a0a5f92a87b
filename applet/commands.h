// The command interface every entry ends in: the registry identity check,
// the decoder of the status monitor's commands, the profile editor, and
// the write-access probe.
#pragma once

#include <cstdint>

#include "platform/ui/types.h"

namespace applet {

// RunProfileUi's results other than 1.
inline constexpr int kDialogAlreadyOpen = 3;

int RunProfileUi(uint32_t code, int& result, win32::HWND owner);
int DecodeAppletCommand(uint32_t code, int& result);
int ProbeWriteAccess();

// True while the profile dialog runs; an entry made meanwhile touches
// nothing.
bool profileDialogRunning();

}  // namespace applet
