// The machine's own programs (the control-panel host, Notepad, the IP
// configuration tools) and where each edition of Windows keeps them. They
// are built into the bin folder like everything else, but the machine shows
// each only at its own places (paths.h), so that a program looked for in
// the wrong folder is not found there.
//
//   program        95          98, ME      NT 4, 2000, XP
//   control.exe    Windows     Windows     system
//   notepad.exe    Windows     Windows     Windows and system
//   ipconfig.exe   -           Windows     system
//   qlipcfg.exe    system      -           -
//   qlipcfg2.exe   system      -           -
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/win32/machine_env.h"

namespace win32 {

inline constexpr unsigned kInWindowsFolder = 1;
inline constexpr unsigned kInSystemFolder = 2;

// True for a name of the table, in any case.
bool isMachineProgram(std::string_view name);
// The folders (kIn... bits) that show the program on the edition; 0 for
// none, and for a name that is no machine program.
unsigned machineProgramPlaces(std::string_view name, Edition edition);
// The same on this machine: 0 as well for a program it was made without.
unsigned machineProgramPlaces(std::string_view name, const MachineSettings& settings);
// The names of the table, in its order.
std::vector<std::string_view> machinePrograms();
// The table's name of a machine program given in any case, ".exe" optional.
std::optional<std::string_view> machineProgramName(std::string_view name);

}  // namespace win32
