// Files of the machine, reached by Windows paths (paths.h says where each
// path lies), on the handle table (handles.h). Device paths "\\.\NAME" open
// devices (devices.h).
//
// Rules the callers may rely on:
// - CreateFile: access GENERIC_READ and/or GENERIC_WRITE (or 0: neither);
//   disposition CREATE_NEW, CREATE_ALWAYS, OPEN_EXISTING, OPEN_ALWAYS or
//   TRUNCATE_EXISTING. Share modes, security attributes, flags and the
//   template are accepted and not enforced. On success the last error is 0,
//   or ERROR_ALREADY_EXISTS (183) when CREATE_ALWAYS or OPEN_ALWAYS found
//   the file. Failures (INVALID_HANDLE_VALUE): 2 no such file, 3 no such
//   folder, 80 CREATE_NEW of an existing file, 5 a folder, or writing one of
//   the built modules, or host permissions, 87 bad arguments, 123 a bad name.
// - ReadFile reads up to the count (less only at the end of the file: 0 read
//   and TRUE there); WriteFile writes all of it or fails (112 disk full).
//   Both need the access asked for at CreateFile (else 5); overlapped I/O is
//   not supported (87). The byte-count pointers may be null.
// - GetFileSize returns the low 32 bits (the high ones through high), or
//   INVALID_FILE_SIZE with the last error set. SetFilePointer moves by a
//   signed 32-bit distance (64-bit with distanceHigh) from FILE_BEGIN,
//   FILE_CURRENT or FILE_END; before the start is ERROR_NEGATIVE_SEEK (131);
//   a position whose low half reads INVALID_SET_FILE_POINTER sets the last
//   error to 0.
// - DeleteFile: 2, 3, 5 (a folder, a built module). GetFileAttributes:
//   FILE_ATTRIBUTE_DIRECTORY for folders, FILE_ATTRIBUTE_ARCHIVE for files,
//   with FILE_ATTRIBUTE_READONLY for the built modules; INVALID_FILE_ATTRIBUTES
//   and 2 or 3 for nothing there. CreateDirectory: 183 when it exists, 3
//   when its parent does not.
// - GetCurrentDirectory gives the process's working directory as a Windows
//   path (length without the zero, or the size needed with it when size is
//   too small); 0 with ERROR_PATH_NOT_FOUND when it lies outside the
//   machine's drives and the bin folder.
// - Calls on files do not wait on the scheduler (host file I/O is quick).
#pragma once

#include "platform/win32/devices.h"
#include "platform/win32/handles.h"
#include "platform/win32/types.h"

namespace win32 {

inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;
inline constexpr DWORD FILE_SHARE_DELETE = 0x4;

inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    void* lpSecurityDescriptor;
    BOOL bInheritHandle;
};

HANDLE CreateFile(const char* name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                  DWORD disposition, DWORD flags, HANDLE templateFile);
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read, OVERLAPPED* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written,
               OVERLAPPED* overlapped);
DWORD GetFileSize(HANDLE file, DWORD* high);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
BOOL DeleteFile(const char* name);
DWORD GetFileAttributes(const char* name);
BOOL CreateDirectory(const char* name, SECURITY_ATTRIBUTES* security);
DWORD GetCurrentDirectory(DWORD size, char* buffer);

}  // namespace win32
