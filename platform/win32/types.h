// The Win32 base types the system's code is written in. Fixed widths, as on
// the 32-bit Windows the system ran on; handles are opaque 32-bit tokens
// where they crossed a 32-bit boundary, pointers to our own objects inside
// one process.
#pragma once

#include <cstdint>

namespace win32 {

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using UINT = uint32_t;
using INT = int32_t;
using BOOL = int32_t;
using ATOM = uint16_t;
using REGSAM = uint32_t;

// Generic access rights, for files, devices and registry keys alike.
inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
inline constexpr DWORD GENERIC_ALL = 0x10000000;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Opaque handles. HKEY values are tokens of the registry stand-in; the
// predefined roots are the small constants below.
struct HKEY__;
using HKEY = HKEY__*;
struct HANDLE__;
using HANDLE = HANDLE__*;
struct HINSTANCE__;
using HMODULE = HINSTANCE__*;
using HINSTANCE = HMODULE;
using FARPROC = void (*)();
// A window of the user-interface stand-in. Declared here so that code below
// it (the sockets' window notices) can name one without the windows.
struct HWND__;
using HWND = HWND__*;

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

}  // namespace win32
