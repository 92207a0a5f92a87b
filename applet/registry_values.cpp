#include "applet/registry_values.h"

#include <cstdio>
#include <vector>

#include "adapter/lib/registry_helpers.h"
#include "applet/store_layout.h"
#include "platform/win32/registry.h"

namespace applet {

using namespace win32;

std::optional<std::string> readText(std::string_view key, std::string_view name, size_t maxBytes) {
    HKEY h = nullptr;
    const std::string path(key);
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS)
        return std::nullopt;
    const std::string valueName(name);
    DWORD type = 0;
    DWORD size = 0;
    std::optional<std::string> result;
    if (RegQueryValueEx(h, valueName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        std::vector<BYTE> data(size + 1, 0);
        DWORD got = size;
        if (RegQueryValueEx(h, valueName.c_str(), nullptr, &type, data.data(), &got) ==
                ERROR_SUCCESS &&
            type == REG_SZ) {
            std::string text;
            for (DWORD i = 0; i < got && data[i] != 0 && text.size() < maxBytes; ++i)
                text.push_back(static_cast<char>(data[i]));
            result = std::move(text);
        }
    }
    RegCloseKey(h);
    return result;
}

std::optional<uint32_t> readNumber(std::string_view key, std::string_view name) {
    uint32_t value = 0;
    if (!ReadRegDword(HKEY_LOCAL_MACHINE, key, name, value)) return std::nullopt;
    return value;
}

void writeText(std::string_view key, std::string_view name, std::string_view text) {
    WriteRegString(HKEY_LOCAL_MACHINE, key, name, text);
}

bool isNtFamily(uint32_t osType) {
    return (osType & 0x3C) != 0;
}

void writeDword(std::string_view key, std::string_view name, uint32_t value) {
    WriteRegDword(HKEY_LOCAL_MACHINE, key, name, value);
}

void writeNumber(uint32_t osType, std::string_view key, std::string_view name, uint32_t value) {
    if (isNtFamily(osType)) {
        writeDword(key, name, value);
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
    writeText(key, name, text);
}

std::string profileSubkey(std::string_view key, uint32_t n) {
    std::string path(key);
    path += '\\';
    path += profileValueName(n);
    return path;
}

}  // namespace applet
