// The applet's registry reads and writes under HKEY_LOCAL_MACHINE, in the
// forms its store uses: texts only from REG_SZ values and cut to a field,
// numbers from REG_DWORD or decimal text, and numbers written as REG_DWORD
// on the NT family and as decimal text on 95, 98 and ME.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace applet {

// A REG_SZ value up to its first zero, cut to maxBytes; nothing for a
// missing value or one of another type.
std::optional<std::string> readText(std::string_view key, std::string_view name,
                                    size_t maxBytes = 255);
std::optional<uint32_t> readNumber(std::string_view key, std::string_view name);

void writeText(std::string_view key, std::string_view name, std::string_view text);
// In the form of the system osType names.
void writeNumber(uint32_t osType, std::string_view key, std::string_view name, uint32_t value);
void writeDword(std::string_view key, std::string_view name, uint32_t value);

bool isNtFamily(uint32_t osType);

// key + "\ConfigNN" of profile n, for any key that holds slots.
std::string profileSubkey(std::string_view key, uint32_t n);

}  // namespace applet
