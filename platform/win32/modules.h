// Modules: the system's DLLs, control-panel applets and drivers' helpers
// are Linux shared objects in the bin folder (folders.h), loaded by their
// Windows paths through the machine's files (paths.h).
//
// Rules the callers may rely on:
// - LoadLibrary takes a full path ("C:\WINDOWS\SYSTEM\QAKIV51.DLL"); names
//   compare ignoring case. A bare or relative name is not searched for
//   anywhere (no current directory, no search path) and fails with
//   ERROR_MOD_NOT_FOUND (126), as a missing file does; a folder gives 5, a
//   file that is no shared object ERROR_BAD_EXE_FORMAT (193).
// - Loading a module that is loaded already (by any spelling of its path)
//   returns the same handle and counts one more reference; FreeLibrary drops
//   one, and the last one unloads it.
// - A module that exports "DllMain" (extern "C" BOOL DllMain(HINSTANCE,
//   DWORD, void*)) has it called with DLL_PROCESS_ATTACH when it is first
//   loaded and DLL_PROCESS_DETACH when it is unloaded, on the caller's task
//   and outside the loader's lock; it must not wait. An attach that answers
//   FALSE unloads it again and LoadLibrary fails with
//   ERROR_DLL_INIT_FAILED (1114).
// - GetProcAddress finds what the module itself exports under that name
//   (not what the libraries it uses export); ERROR_PROC_NOT_FOUND (127)
//   otherwise, and for ordinals, which modules here do not have. A handle
//   that is no loaded module gives ERROR_INVALID_HANDLE (6).
// - GetModuleHandle(nullptr) is the program; with a name, a loaded module
//   whose path or file name matches, else null with 126.
// - GetModuleFileName gives a module's path as it was loaded, the program's
//   as the path it was started by (program_image.h): its file in the
//   program folder ("C:\Program Files\Tarnet\SMKIV") when started from a
//   Linux shell, wherever on the host it runs from. It returns the length without the
//   zero; when size is too small it writes size - 1 bytes and the zero,
//   returns size and sets ERROR_INSUFFICIENT_BUFFER (122).
// - GetSystemDirectory and GetWindowsDirectory: folders.h.
// - None of the calls waits on the scheduler.
#pragma once

#include <string>

#include "platform/win32/folders.h"
#include "platform/win32/types.h"

namespace win32 {

inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;

using DllMainProc = BOOL (*)(HINSTANCE module, DWORD reason, void* reserved);

HMODULE LoadLibrary(const char* path);
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
HMODULE GetModuleHandle(const char* name);
DWORD GetModuleFileName(HMODULE module, char* buffer, DWORD size);

// For the tools' own diagnostics: the host loader's message for the last
// load of this process that failed as ERROR_BAD_EXE_FORMAT.
std::string lastModuleLoadError();

}  // namespace win32
