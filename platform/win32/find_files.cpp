/*
 * Searches one folder by name pattern and hands the hits out one at a time. FindFirstFile splits
 * its text into folder and last component, lists the folder once and keeps the matching entries in
 * an object behind a handle; FindNextFile moves a cursor through them, and FindClose gives the
 * handle up. The set of names is thus fixed at the start, while size and write time are read from
 * the host as each entry is handed out.
 */
#include "platform/win32/find_files.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/ansi_case.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "platform/win32/handles.h"
#include "platform/win32/last_error.h"
#include "platform/win32/paths.h"

namespace win32 {

namespace {

namespace fs = std::filesystem;

class Search : public KernelObject {
  public:
    std::vector<FolderEntry> matches;
    // Index of the entry FindNextFile hands out next; equal to matches.size() once the search is
    // spent.
    size_t next = 0;
};

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// 100-ns intervals since 1601, as FILETIME counts.
FILETIME fileTimeOf(const fs::path& host) {
    std::error_code ec;
    const auto written = fs::last_write_time(host, ec);
    if (ec) return {0, 0};
    const auto since1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::file_clock::to_sys(written).time_since_epoch());
    constexpr uint64_t k1601To1970 = 116444736000000000ull;
    // A time before 1970 has a negative count, which the unsigned sum still handles by wrapping:
    // one second before gives 116444736000000000 - 10000000.
    const uint64_t ticks = k1601To1970 + static_cast<uint64_t>(since1970.count() / 100);
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

void fill(const FolderEntry& e, WIN32_FIND_DATAA* data) {
    std::memset(data, 0, sizeof *data);
    data->dwFileAttributes =
        e.directory ? FILE_ATTRIBUTE_DIRECTORY
                    : FILE_ATTRIBUTE_ARCHIVE | (e.readOnly ? FILE_ATTRIBUTE_READONLY : 0);
    if (e.directory && e.readOnly) data->dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    if (!e.host.empty()) {
        data->ftLastWriteTime = fileTimeOf(e.host);
        std::error_code ec;
        const uint64_t size = e.directory ? 0 : fs::file_size(e.host, ec);
        // file_size returns all ones on failure, so this test leaves the size zero when the file
        // cannot be measured.
        if (!ec) {
            data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
            data->nFileSizeLow = static_cast<DWORD>(size);
        }
    }
    data->ftCreationTime = data->ftLastAccessTime = data->ftLastWriteTime;
    // The last byte stays free for the zero that memset left, so a name over 259 bytes is cut.
    const size_t n = std::min(e.name.size(), sizeof data->cFileName - 1);
    std::memcpy(data->cFileName, e.name.data(), n);
}

}  // namespace

bool matchesPattern(const char* pattern, const char* name) {
    // Greedy matching with one point to come back to: linear for `*` runs.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern && (*pattern == '?' || upperAnsi(*pattern) == upperAnsi(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            // Mismatch after a star: let the star take one more character and retry. With `*ab` on
            // "aab", the first try fails at the second 'a'; the retry from there matches "ab".
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

HANDLE FindFirstFile(const char* pattern, WIN32_FIND_DATAA* data) {
    if (!pattern || !*pattern || !data) {
        SetLastError(pattern && *pattern ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const std::string text = pattern;
    // Cuts after the last separator, or after a drive's colon: `C:\dir\*.txt` gives `C:\dir\` and
    // `*.txt`, `C:*.txt` gives `C:` and `*.txt`, and a bare `*.txt` is sought in ".".
    size_t cut = text.size();
    while (cut > 0 && !isSeparator(text[cut - 1]) && !(cut == 2 && text[1] == ':')) --cut;
    const std::string folder = cut == 0 ? "." : text.substr(0, cut);
    const std::string last = text.substr(cut);
    if (last.empty() || folder.find_first_of("*?") != std::string::npos) {
        SetLastError(last.empty() ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_shared<Search>();
    std::vector<FolderEntry> entries;
    if (LONG error = listFolder(folder, entries)) {
        SetLastError(static_cast<DWORD>(error));
        return INVALID_HANDLE_VALUE;
    }
    for (FolderEntry& e : entries)
        if (matchesPattern(last.c_str(), e.name.c_str())) search->matches.push_back(std::move(e));
    if (search->matches.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    fill(search->matches[0], data);
    search->next = 1;
    return insertHandle(search);
}

BOOL FindNextFile(HANDLE handle, WIN32_FIND_DATAA* data) {
    const auto search = lookupHandleAs<Search>(handle);
    if (!search || !data) {
        SetLastError(search ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (search->next >= search->matches.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    fill(search->matches[search->next++], data);
    return TRUE;
}

BOOL FindClose(HANDLE handle) {
    // The type check keeps a handle to another kind of object from being closed here.
    if (!lookupHandleAs<Search>(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(handle);
}

}  // namespace win32
