// The machine's well-known folders.
//
//   edition          Windows folder   system folder
//   95, 98, me       C:\WINDOWS       C:\WINDOWS\SYSTEM
//   nt4, 2000        C:\WINNT         C:\WINNT\system32
//   xp               C:\WINDOWS       C:\WINDOWS\system32
//
// The program folder, where the system's programs and their libraries are
// installed, is "C:\Program Files\Tarnet" on every edition.
//
// The built programs and modules all lie in one host folder, the bin folder:
// $TARNET_BIN_DIR, else the folder of the running executable. The system
// folder and the program folder both show it (paths.h).
//
// Rules the callers may rely on:
// - GetSystemDirectory and GetWindowsDirectory copy the folder with its
//   terminating zero and return its length without the zero; when size is
//   too small they write nothing and return the size needed with the zero.
//   They do not block and do not fail.
#pragma once

#include <filesystem>
#include <string>

#include "platform/win32/machine_env.h"
#include "platform/win32/types.h"

namespace win32 {

inline constexpr const char* kProgramFolder = "C:\\Program Files\\Tarnet";

std::string windowsFolder(Edition edition);
std::string systemFolder(Edition edition);

UINT GetSystemDirectory(char* buffer, UINT size);
UINT GetWindowsDirectory(char* buffer, UINT size);

// The host folder of the built programs and modules.
std::filesystem::path binDir();
// The running executable on the host.
std::filesystem::path hostExecutable();

// Copies text with its zero into a caller's buffer the way the folder and
// path queries do: the length without the zero when it fits, else nothing
// and the size needed with the zero.
UINT copyPathOut(const std::string& text, char* buffer, UINT size);

}  // namespace win32
