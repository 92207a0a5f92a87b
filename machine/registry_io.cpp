/*
 * Moves values between RegEntry objects and the registry below HKEY_LOCAL_MACHINE. Writing stops
 * at the first error and leaves the entries before it written, since nothing is rolled back.
 * Reading fetches raw bytes with their type, and readNumber passes them to entryNumber so that
 * both number forms are understood.
 */
#include "machine/registry_io.h"

#include "platform/win32/registry.h"
#include "platform/win32/registry_path.h"

namespace machine {

using namespace win32;

std::optional<RegFailure> writeEntries(std::span<const RegEntry> entries) {
    for (const auto& e : entries) {
        const LONG rc = reg::writeBinary(HKEY_LOCAL_MACHINE, e.key, e.name, e.data, e.type);
        if (rc != ERROR_SUCCESS) return RegFailure{rc, e.key, e.name};
    }
    return std::nullopt;
}

std::optional<RegEntry> readValue(std::string_view key, std::string_view name) {
    ScopedKey k;
    const std::string path(key), value(name);
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, k.out()) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0, size = 0;
    // With no buffer the call reports only the type and the size to allocate.
    if (RegQueryValueEx(k.get(), value.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    RegEntry e{path, value, type, std::vector<uint8_t>(size)};
    // The value may change between the two calls; ask again until it fits.
    for (int attempt = 0; attempt < 4; ++attempt) {
        size = static_cast<DWORD>(e.data.size());
        const LONG rc =
            RegQueryValueEx(k.get(), value.c_str(), nullptr, &e.type, e.data.data(), &size);
        if (rc == ERROR_SUCCESS) {
            // The value may have shrunk since it was measured, so the buffer is cut to the bytes
            // stored.
            e.data.resize(size);
            return e;
        }
        if (rc != ERROR_MORE_DATA) return std::nullopt;
        // On ERROR_MORE_DATA, size holds the length now needed; the next attempt uses it.
        e.data.resize(size);
    }
    return std::nullopt;
}

std::optional<std::string> readText(std::string_view key, std::string_view name) {
    return reg::readString(HKEY_LOCAL_MACHINE, key, name);
}

std::optional<uint32_t> readNumber(std::string_view key, std::string_view name) {
    auto e = readValue(key, name);
    uint32_t v = 0;
    if (!e || !entryNumber(*e, v)) return std::nullopt;
    return v;
}

std::vector<std::string> subkeyNames(std::string_view key) {
    std::vector<std::string> names;
    ScopedKey k;
    const std::string path(key);
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, k.out()) != ERROR_SUCCESS)
        return names;
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD size = sizeof name;
        // Any error ends the list, the normal end included. On success size excludes the
        // terminating zero, so it is the name's length.
        if (RegEnumKeyEx(k.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        names.emplace_back(name, size);
    }
    return names;
}

}  // namespace machine
