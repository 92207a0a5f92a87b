/*
 * Reads one named value of a key under HKEY_LOCAL_MACHINE by asking for its size, then fetching
 * that many bytes; a failure at either step gives nullopt.
 */
#include "platform/kernel/registry_config.h"

#include "platform/win32/registry.h"

namespace kern {

std::optional<ConfigValue> RegistryConfigSource::read(const std::string& name) {
    win32::HKEY key = nullptr;
    if (win32::RegOpenKeyEx(win32::HKEY_LOCAL_MACHINE, keyPath_.c_str(), 0, win32::KEY_QUERY_VALUE,
                            &key) != win32::ERROR_SUCCESS)
        return std::nullopt;
    std::optional<ConfigValue> out;
    win32::DWORD type = 0, size = 0;
    if (win32::RegQueryValueEx(key, name.c_str(), nullptr, &type, nullptr, &size) ==
        win32::ERROR_SUCCESS) {
        ConfigValue v;
        v.type = type;
        v.data.resize(size);
        if (win32::RegQueryValueEx(key, name.c_str(), nullptr, &type, v.data.data(), &size) ==
            win32::ERROR_SUCCESS) {
            // Trims to the size the second call reported, so a value that shrank in between, say
            // from 12 bytes to 8, leaves no zero tail.
            v.data.resize(size);
            v.type = type;
            out = std::move(v);
        }
    }
    win32::RegCloseKey(key);
    return out;
}

}  // namespace kern
