/*
 * Carries the store's reads and writes to the shared registry helpers. Only writeNumber picks its
 * form by osType; writeDword does not look at the system.
 */
#include "applet/registry_values.h"

#include "adapter/lib/os_type.h"
#include "adapter/lib/profile_store.h"
#include "adapter/lib/registry_helpers.h"
#include "applet/store_layout.h"
#include "platform/win32/registry.h"

namespace applet {

using namespace win32;

std::optional<std::string> readText(std::string_view key, std::string_view name, size_t maxBytes) {
    return readRegSz(key, name, maxBytes);
}

std::optional<uint32_t> readNumber(std::string_view key, std::string_view name) {
    uint32_t value = 0;
    // An empty result keeps a value that could not be read apart from a stored 0.
    if (!ReadRegDword(HKEY_LOCAL_MACHINE, key, name, value)) return std::nullopt;
    return value;
}

void writeText(std::string_view key, std::string_view name, std::string_view text) {
    WriteRegString(HKEY_LOCAL_MACHINE, key, name, text);
}

bool isNtFamily(uint32_t osType) {
    return isNtFamilyOs(osType);
}

void writeDword(std::string_view key, std::string_view name, uint32_t value) {
    WriteRegDword(HKEY_LOCAL_MACHINE, key, name, value);
}

void writeNumber(uint32_t osType, std::string_view key, std::string_view name, uint32_t value) {
    writeStoredNumber(osType, key, name, value);
}

// Builds the path only, without touching the registry: the key, one backslash and the slot's name
// from profileValueName.
std::string profileSubkey(std::string_view key, uint32_t n) {
    std::string path(key);
    path += '\\';
    path += profileValueName(n);
    return path;
}

}  // namespace applet
