// The system's modules that only some editions have: the bin folder holds
// them all, the machine shows each only where Windows had it.
//   IPHLPAPI.DLL   98, ME, NT 4, 2000, XP
//   WS2_32.DLL     98 and later; 95 only with Windows Sockets 2 installed
// (The machine's own programs have their places in machine_programs.h.)
#pragma once

#include <string_view>

#include "platform/win32/machine_env.h"

namespace win32 {

// False when the machine lacks this built module (by name, ignoring case);
// true for every file the table does not name.
bool moduleShown(std::string_view fileName, const MachineSettings& settings);

}  // namespace win32
