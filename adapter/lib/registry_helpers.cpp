#include "adapter/lib/registry_helpers.h"

#include <array>
#include <deque>

#include "adapter/lib/access_state.h"
#include "platform/win32/registry.h"

using namespace win32;

namespace {

// Keeps the code as the library-wide last error and says whether it is 0.
bool note(LONG code) {
    accessState().lastRegError = code;
    return code == ERROR_SUCCESS;
}

LONG openForReading(HKEY root, std::string_view subKey, win32::ScopedKey& key) {
    return RegOpenKeyEx(root, std::string(subKey).c_str(), 0, KEY_READ, key.out());
}

LONG create(HKEY root, std::string_view subKey, win32::ScopedKey& key) {
    return RegCreateKeyEx(root, std::string(subKey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_ALL_ACCESS, nullptr, key.out(), nullptr);
}

bool isText(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// atol: optional blanks and sign, then decimal digits up to the first other
// character; wraps instead of overflowing.
uint32_t decimalValue(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    return negative ? 0u - value : value;
}

// Takes the first subkey again and again, depth first, and deletes each key
// once it has none left. A subkey is first simply deleted, which works when
// it has no subkeys of its own (a key with subkeys is refused, with
// ERROR_ACCESS_DENIED): a leaf costs two registry calls, not four. Only a
// refused one is opened and emptied the same way. The keys from the top
// down to the one being emptied stay open, each with its name in the key
// above: a loop, not a recursion, so that a tree of any depth the registry
// holds is deleted.
LONG deleteTree(HKEY root, const std::string& subKey) {
    struct Level {
        win32::ScopedKey key;
        std::string name;
    };
    std::deque<Level> path;
    const auto descend = [&](HKEY parent, std::string name) {
        Level& level = path.emplace_back();
        level.name = std::move(name);
        return RegOpenKeyEx(parent, level.name.c_str(), 0, KEY_ALL_ACCESS, level.key.out());
    };
    LONG rc = descend(root, subKey);
    if (rc != ERROR_SUCCESS) return rc;
    while (!path.empty()) {
        std::array<char, 256> name{};
        DWORD size = name.size();
        const HKEY key = path.back().key.get();
        rc = RegEnumKeyEx(key, 0, name.data(), &size, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_SUCCESS) {
            const std::string child(name.data(), size);
            rc = RegDeleteKey(key, child.c_str());
            if (rc == ERROR_ACCESS_DENIED) rc = descend(key, child);
            if (rc != ERROR_SUCCESS) return rc;
            continue;
        }
        if (rc != ERROR_NO_MORE_ITEMS) return rc;
        const std::string emptied = std::move(path.back().name);
        path.pop_back();
        rc = RegDeleteKey(path.empty() ? root : path.back().key.get(), emptied.c_str());
        if (rc != ERROR_SUCCESS) return rc;
    }
    return ERROR_SUCCESS;
}

}  // namespace

int ReadRegValue(HKEY root, std::string_view subKey, std::string_view name,
                 std::span<char> buffer) {
    win32::ScopedKey key;
    if (!note(openForReading(root, subKey, key))) return 0;
    DWORD type = REG_NONE;
    DWORD size = static_cast<DWORD>(buffer.size());
    if (!note(RegQueryValueEx(key.get(), std::string(name).c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(buffer.data()), &size)))
        return 0;
    if (isText(type)) {
        // A text stored without its zero still reads back terminated.
        if (size < buffer.size()) {
            buffer[size] = '\0';
        } else if (size == 0 || buffer[size - 1] != '\0') {
            note(ERROR_MORE_DATA);
            return 0;
        }
    }
    return 1;
}

int ReadRegValue(HKEY root, std::string_view subKey, std::string_view name, std::string& text) {
    std::array<char, kRegValueBytes> buffer{};
    if (!ReadRegValue(root, subKey, name, std::span<char>(buffer))) return 0;
    text.assign(buffer.data());
    return 1;
}

int ReadRegDword(HKEY root, std::string_view subKey, std::string_view name, uint32_t& value) {
    constexpr size_t kLongestNumberText = 31;
    win32::ScopedKey key;
    if (!note(openForReading(root, subKey, key))) return 0;
    std::array<BYTE, kLongestNumberText + 1> data{};
    DWORD type = REG_NONE;
    DWORD size = data.size();
    if (!note(RegQueryValueEx(key.get(), std::string(name).c_str(), nullptr, &type, data.data(),
                              &size)))
        return 0;
    if (type == REG_DWORD && size == 4) {
        value = static_cast<uint32_t>(data[0] | data[1] << 8 | data[2] << 16) |
                static_cast<uint32_t>(data[3]) << 24;
        return 1;
    }
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        value = decimalValue(std::string_view(reinterpret_cast<const char*>(data.data()), size));
        return 1;
    }
    note(ERROR_INVALID_DATA);
    return 0;
}

int WriteRegString(HKEY root, std::string_view subKey, std::string_view name,
                   std::string_view text) {
    win32::ScopedKey key;
    if (!note(create(root, subKey, key))) return 0;
    const std::string data(text);
    return note(RegSetValueEx(key.get(), std::string(name).c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(data.c_str()),
                              static_cast<DWORD>(data.size() + 1)))
               ? 1
               : 0;
}

int WriteRegDword(HKEY root, std::string_view subKey, std::string_view name, uint32_t value) {
    win32::ScopedKey key;
    if (!note(create(root, subKey, key))) return 0;
    const std::array<BYTE, 4> data{static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                                   static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
    return note(RegSetValueEx(key.get(), std::string(name).c_str(), 0, REG_DWORD, data.data(), 4))
               ? 1
               : 0;
}

int DeleteRegValue(HKEY root, std::string_view subKey, std::string_view name) {
    win32::ScopedKey key;
    if (!note(create(root, subKey, key))) return 0;
    return note(RegDeleteValue(key.get(), std::string(name).c_str())) ? 1 : 0;
}

LONG DeleteRegKeyTree(HKEY root, std::string_view subKey) {
    if (subKey.empty()) {
        note(ERROR_BADKEY);
        return ERROR_BADKEY;
    }
    const LONG rc = deleteTree(root, std::string(subKey));
    note(rc);
    return rc;
}
