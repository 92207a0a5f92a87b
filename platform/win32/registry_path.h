// Registry values by key path, for the stand-ins and the machine tool: one
// call, one transaction, no handles. root is a predefined root; path is the
// key below it ("Software\\x\\y"); an empty name is the key's default value.
// Access, error codes and names follow registry.h.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/registry.h"

namespace win32::reg {

// A REG_DWORD of four bytes; nothing for anything else.
std::optional<DWORD> readDword(HKEY root, std::string_view path, std::string_view name);
// A REG_SZ or REG_EXPAND_SZ, without its terminating zero.
std::optional<std::string> readString(HKEY root, std::string_view path, std::string_view name);
// The data of a value of any type.
std::optional<std::vector<BYTE>> readBinary(HKEY root, std::string_view path,
                                            std::string_view name);
bool keyExists(HKEY root, std::string_view path);

// Each creates the key (and those above it) when missing.
LONG writeDword(HKEY root, std::string_view path, std::string_view name, DWORD value);
LONG writeString(HKEY root, std::string_view path, std::string_view name, std::string_view value);
LONG writeBinary(HKEY root, std::string_view path, std::string_view name,
                 std::span<const BYTE> data, DWORD type = REG_BINARY);

LONG deleteValue(HKEY root, std::string_view path, std::string_view name);
// The key and everything below it, at once (a root cannot be deleted: 5).
LONG deleteTree(HKEY root, std::string_view path);

}  // namespace win32::reg
