// The applet module's exported entry points. Their names, codes and
// results are shared with the status monitor (adapter/lib/applet_exports.h);
// the applet's own code and the tests that call it include this.
#pragma once

#include <cstdint>

#include "adapter/lib/applet_exports.h"
#include "platform/ui/cpl.h"
#include "platform/ui/types.h"

extern "C" {
win32::BOOL DllMain(win32::HINSTANCE module, win32::DWORD reason, void* reserved);
win32::LONG CPlApplet(win32::HWND controlPanelWindow, win32::UINT message, win32::LPARAM lParam1,
                      win32::LPARAM lParam2);
int TarnetConfigure(int count, const char* const* strings, const char** status);
int SMConfigure(uint32_t code);
}
