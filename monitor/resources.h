// The resource loaders every window of the monitor uses: texts, icons and
// menus from the resource library, the program as the fallback.
#pragma once

#include <string>

#include "monitor/card_status.h"
#include "platform/ui/types.h"

namespace monitor {

class Monitor;

// Loads the library by its full path; on success it is the resource source.
win32::HMODULE LoadResourceLibrary(Monitor& m, const std::string& path);
void FreeResourceLibrary(Monitor& m);
// At most 800 characters; empty when neither the library nor the program has it.
std::string LoadText(const Monitor& m, unsigned id);
win32::HICON LoadIconRes(const Monitor& m, unsigned id);
win32::HMENU LoadMenuRes(const Monitor& m, unsigned id);
// 1 when the file's product version is major.minor.build (the fourth part
// not compared), else 0, also without a version block.
int CheckLibraryVersion(const std::string& path, unsigned major, unsigned minor, unsigned build);
int FileExists(const std::string& path);
int RadioEnabled(const CardStatus& card);

}  // namespace monitor
