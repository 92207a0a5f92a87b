// The registry stand-in: the Win32 calls the system uses, over one SQLite
// database per machine (the machine directory's "registry.db"), shared by
// every process of the machine.
//
// Rules the callers may rely on:
// - Key paths and value names compare case-insensitively (ASCII and the
//   Windows-1252 letters) and keep the case they were created with.
// - Value types REG_SZ, REG_DWORD, REG_BINARY, REG_MULTI_SZ (others are
//   stored as given). Text is 8-bit Windows-1252; REG_SZ data read back
//   include the terminating zero in their size, as on Windows.
// - Subkeys and values enumerate in a stable order (the order of creation).
// - RegDeleteKey of a key that has subkeys fails with ERROR_ACCESS_DENIED
//   (5), as on the NT family.
// - Errors: 2 no such key or value, 5 access denied (writes by a user who is
//   not an administrator, or a key a test has protected), 6 bad handle,
//   234 ERROR_MORE_DATA (the size needed is written back), 259 no more
//   items, 1010 a handle to a key that was deleted.
// - Each call is one transaction: nothing is torn when processes write at
//   once. The calls do not block on the scheduler (they are quick).
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

namespace win32 {

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u));
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000003u));

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM sam, HKEY* result);
LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, char* cls, DWORD options,
                    REGSAM sam, void* security, HKEY* result, DWORD* disposition);
LONG RegCloseKey(HKEY key);
// data may be null to ask only for type and size; *size is in and out.
LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data,
                     DWORD* size);
LONG RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data,
                   DWORD size);
LONG RegDeleteValue(HKEY key, const char* name);
LONG RegDeleteKey(HKEY key, const char* subKey);
// *nameSize is in characters without and out without the terminating zero.
LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* cls,
                  DWORD* clsSize, void* lastWrite);
LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved,
                  DWORD* type, BYTE* data, DWORD* dataSize);

}  // namespace win32
