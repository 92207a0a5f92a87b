// The registry stand-in: the Win32 calls the system uses, over one SQLite
// database per machine (the machine directory's "registry.db"), shared by
// every process of the machine.
//
// Rules the callers may rely on:
// - Key paths and value names compare case-insensitively (ASCII and the
//   Windows-1252 letters) and keep the case they were created with. Paths
//   are backslash-separated; one trailing backslash is allowed, any other
//   empty name gives ERROR_BAD_PATHNAME (161); a key name is at most 255
//   bytes (else ERROR_INVALID_PARAMETER). No key is created more than 512
//   levels below its root, as on Windows: RegCreateKeyEx of a deeper path
//   fails with ERROR_INVALID_PARAMETER and creates nothing.
// - Value types REG_SZ, REG_DWORD, REG_BINARY, REG_MULTI_SZ (others are
//   stored as given). Text is 8-bit Windows-1252. REG_SZ and REG_EXPAND_SZ
//   are stored up to their first zero and with one terminating zero, so
//   their size read back always counts it, as on Windows.
// - Subkeys and values enumerate in a stable order (the order of creation;
//   a value written again keeps its place).
// - RegDeleteKey of a key that has subkeys fails with ERROR_ACCESS_DENIED
//   (5), as on the NT family; the roots cannot be deleted (5).
// - Errors: 2 no such key or value, 5 access denied, 6 bad handle (also a
//   handle opened before the process switched machine), 87 bad argument,
//   234 ERROR_MORE_DATA (the size needed is written back), 259 no more
//   items, 1010 a handle to a key that was deleted, 1009 the database is
//   corrupt or not a registry (1011 to 1013 when it cannot be opened, read
//   or written).
// - Writes (values, new keys, deletions) are denied with 5 when the machine's
//   user is not an administrator (every root but HKEY_CURRENT_USER, the
//   user's own), and for keys a test has protected (registry_testing.h),
//   with everything below them. The check comes before any other, so a
//   non-administrator deleting a missing value gets 5, as on Windows.
// - On the NT family a handle carries the access it was opened with: opening
//   for writing where writes are denied fails with 5 at once, and a call the
//   handle's access does not cover fails with 5. Windows 95, 98 and ME have
//   no access checks on handles (only the denial above).
// - Each call is one transaction (reads in a RegistryReadScope share one):
//   nothing is torn when processes write at once. The calls do not block on
//   the scheduler (they are quick; another process holding the write lock is
//   waited for in real time).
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
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
inline constexpr REGSAM DELETE = 0x00010000;
inline constexpr REGSAM WRITE_DAC = 0x00040000;
inline constexpr REGSAM WRITE_OWNER = 0x00080000;
inline constexpr REGSAM MAXIMUM_ALLOWED = 0x02000000;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// *result is null after a failure. An empty or null subKey gives a new
// handle to the same key (a predefined root gives itself back).
LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM sam, HKEY* result);
// Creates the missing keys of subKey (each needs write access to its parent);
// a failure creates none. *disposition: REG_CREATED_NEW_KEY when any was made.
LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, char* cls, DWORD options,
                    REGSAM sam, void* security, HKEY* result, DWORD* disposition);
LONG RegCloseKey(HKEY key);
// data may be null to ask only for type and size; *size is in and out: a
// buffer too small gives 234, leaves data untouched and writes the size
// needed. data without size is 87.
LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data,
                     DWORD* size);
LONG RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data,
                   DWORD size);
LONG RegDeleteValue(HKEY key, const char* name);
// An empty subKey deletes the key the handle names.
LONG RegDeleteKey(HKEY key, const char* subKey);
// *nameSize: in, the buffer's size in characters with room for the
// terminating zero; out, the name's length without it. A buffer too small
// gives 234 and *nameSize becomes the size needed, terminating zero counted.
// cls and clsSize (when given) receive an empty class; lastWrite is not
// written.
LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* cls,
                  DWORD* clsSize, void* lastWrite);
// The name as RegEnumKeyEx, the data as RegQueryValueEx.
LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, DWORD* type,
                  BYTE* data, DWORD* dataSize);

// Holds an opened key and closes it when it leaves scope.
class ScopedKey {
  public:
    ScopedKey() = default;
    ~ScopedKey() {
        if (key_) RegCloseKey(key_);
    }
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;
    // Where RegOpenKeyEx and RegCreateKeyEx put the handle.
    HKEY* out() { return &key_; }
    HKEY get() const { return key_; }

  private:
    HKEY key_ = nullptr;
};

// Not a Win32 call: while one lives, this process's registry reads share one
// transaction, so that a walk over many keys sees one state of the registry
// and costs one. Any write ends the shared one first and works as always;
// reads after the last scope see every change made meanwhile, by this
// process or another.
class RegistryReadScope {
  public:
    RegistryReadScope();
    ~RegistryReadScope();
    RegistryReadScope(const RegistryReadScope&) = delete;
    RegistryReadScope& operator=(const RegistryReadScope&) = delete;
};

}  // namespace win32
