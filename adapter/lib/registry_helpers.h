// The small registry helpers the library and the tools share. Each returns
// 1 for success and 0 for failure, except DeleteRegKeyTree, and keeps the
// error code of its last registry call in the library-wide last error
// (lastRegistryError(), 0 after a success).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// registry.h has the roots; only the types here, so that this header mixes
// with files.h.
#include "platform/win32/types.h"

// The room a value is read into.
inline constexpr size_t kRegValueBytes = 259;

// Any value type, at most buffer.size() bytes (a larger value fails with
// ERROR_MORE_DATA). A text value always ends in a zero inside the buffer.
int ReadRegValue(win32::HKEY root, std::string_view subKey, std::string_view name,
                 std::span<char> buffer);
// The same into kRegValueBytes, handed back as text up to its first zero.
int ReadRegValue(win32::HKEY root, std::string_view subKey, std::string_view name,
                 std::string& text);
// A REG_DWORD, or a REG_SZ taken as decimal text the way atol reads it
// (leading digits; a text of more than 31 characters fails).
int ReadRegDword(win32::HKEY root, std::string_view subKey, std::string_view name, uint32_t& value);
// Both create the key when it is missing.
int WriteRegString(win32::HKEY root, std::string_view subKey, std::string_view name,
                   std::string_view text);
int WriteRegDword(win32::HKEY root, std::string_view subKey, std::string_view name, uint32_t value);
// Opens the key by creating it, so a key the caller may not write fails
// here even when the value is missing.
int DeleteRegValue(win32::HKEY root, std::string_view subKey, std::string_view name);
// The key and everything below it; the Windows error code, 0 on success,
// ERROR_BADKEY (1010) for an empty subkey name. Stops at the first error.
win32::LONG DeleteRegKeyTree(win32::HKEY root, std::string_view subKey);
