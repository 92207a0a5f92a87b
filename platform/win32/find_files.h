// Finding files by name pattern, as the programs test for a file or list a
// folder.
//
// Rules the callers may rely on:
// - FindFirstFile(pattern, data): the last component may hold `*` (any run
//   of characters) and `?` (one character); names match ignoring case
//   (Windows-1252 letters too). The folder is listed as the machine shows it
//   (paths.h listFolder): the machine's own entries and, in the system and
//   program folders, the built ones alike. "." and ".." are not listed.
// - Errors (INVALID_HANDLE_VALUE and the last error): ERROR_FILE_NOT_FOUND
//   (2) when nothing matches, ERROR_PATH_NOT_FOUND (3) for a missing folder,
//   ERROR_INVALID_NAME (123) for wildcards before the last component.
// - FindNextFile gives the next match, then FALSE with ERROR_NO_MORE_FILES
//   (18). FindClose ends the search; a handle that is no search gives
//   ERROR_INVALID_HANDLE (6). The entries are those of the moment of
//   FindFirstFile.
// - Attributes as GetFileAttributes gives them (files.h); sizes and the
//   last-write time from the host; creation and access time equal it.
// - No call waits on the scheduler.
#pragma once

#include "platform/win32/types.h"

namespace win32 {

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char cFileName[260];
    char cAlternateFileName[14];
};
static_assert(sizeof(WIN32_FIND_DATAA) == 320);

HANDLE FindFirstFile(const char* pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFile(HANDLE search, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE search);

// Whether name matches a pattern of `*` and `?`, ignoring case.
bool matchesPattern(const char* pattern, const char* name);

}  // namespace win32
