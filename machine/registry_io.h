// The machine tool's reads and writes of its registry, below
// HKEY_LOCAL_MACHINE, through the registry stand-in.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/reg_entry.h"
#include "platform/win32/types.h"

namespace machine {

struct RegFailure {
    win32::LONG code = 0;
    std::string key;
    std::string name;
};

// Writes every entry, creating keys as needed; stops at the first failure.
std::optional<RegFailure> writeEntries(std::span<const RegEntry> entries);

// A value, or nothing when the key or the value is missing.
std::optional<RegEntry> readValue(std::string_view key, std::string_view name);
std::optional<std::string> readText(std::string_view key, std::string_view name);
std::optional<uint32_t> readNumber(std::string_view key, std::string_view name);
// Names of a key's subkeys in the registry's order; empty when it has none.
std::vector<std::string> subkeyNames(std::string_view key);

}  // namespace machine
