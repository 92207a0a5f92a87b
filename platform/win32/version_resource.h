// Version resources of modules: GetFileVersionInfoSize, GetFileVersionInfo
// and VerQueryValue, over the block a module defines (version_block.h).
//
// Rules the callers may rely on:
// - The path goes through the machine's files (paths.h). The module is
//   mapped to read its block and unmapped again: the host loader runs its
//   static initialisers, DllMain is not called.
// - GetFileVersionInfoSize returns the bytes GetFileVersionInfo needs, and 0
//   with: 2 or 3 when there is no such file, ERROR_RESOURCE_DATA_NOT_FOUND
//   (1812) for a file that is no module, ERROR_RESOURCE_TYPE_NOT_FOUND (1813)
//   for a module without a version block. *handle, when given, is set to 0.
// - GetFileVersionInfo fills data (which must be 4-byte aligned, as on
//   Windows) with the whole information, or fails with the errors above, or
//   with ERROR_INSUFFICIENT_BUFFER (122) when length is too small (nothing
//   usable is written then).
// - VerQueryValue on that data, names compared ignoring case:
//   "\" gives the VS_FIXEDFILEINFO (*length 52);
//   "\VarFileInfo\Translation" the {language, codepage} WORD pairs (*length
//   4); "\StringFileInfo\<language><codepage>\<name>", the first two as
//   four hex digits each ("040704E4"), the text with its zero (*length
//   counts the zero). The pointer points into data. Anything else, or data
//   that is no version information: FALSE, *length 0.
// - None of them blocks on the scheduler.
#pragma once

#include "platform/win32/types.h"

namespace win32 {

inline constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
inline constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000;
inline constexpr DWORD VOS__WINDOWS32 = 0x00000004;
inline constexpr DWORD VOS_NT_WINDOWS32 = 0x00040004;

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

DWORD GetFileVersionInfoSize(const char* path, DWORD* handle);
BOOL GetFileVersionInfo(const char* path, DWORD handle, DWORD length, void* data);
BOOL VerQueryValue(const void* data, const char* subBlock, void** buffer, UINT* length);

}  // namespace win32
