// Built modules and programs that the editions keep in different places, or
// not at all: the bin folder holds them all, the machine shows each where
// Windows had it.
//   IPHLPAPI.DLL   system folder on 98, ME, NT 4, 2000, XP
//   WS2_32.DLL     system folder on 98 and later; on 95 only with Windows
//                  Sockets 2 installed
//   ipconfig.exe   Windows folder on 98 and ME, system folder on the NT
//                  family, none on 95
//   qlipcfg.exe, qlipcfg2.exe   system folder on 95 only (the product's
//                  installation put them there)
#pragma once

#include <string_view>

#include "platform/win32/machine_env.h"

namespace win32 {

enum class EditionPlace { None, SystemFolder, WindowsFolder };

// Whether the machine's system folder shows this built file (by name,
// ignoring case): every file the table does not name, and those it places
// there.
bool systemFolderShows(std::string_view fileName, const MachineSettings& settings);
// Whether the Windows folder shows it: only those the table places there.
bool windowsFolderShows(std::string_view fileName, const MachineSettings& settings);

}  // namespace win32
