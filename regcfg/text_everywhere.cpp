/*
 * Writes one string value into a list of registry keys in two passes, so that a failure can be
 * undone. The first pass opens each key and records what the value held before; the second writes
 * the text and, when a write fails, walks back over the keys already written. The opened keys and
 * the recorded states share the index of the key list.
 */
#include "regcfg/text_everywhere.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/registry.h"

using namespace win32;

namespace regcfg {

namespace {

// A value as it was before the change: its type and bytes, or none.
struct Previous {
    DWORD type = 0;
    std::vector<BYTE> data;
};

// nullopt in the outer optional: the value could not be read.
std::optional<std::optional<Previous>> previous(HKEY key, const std::string& name) {
    DWORD type = 0;
    DWORD size = 0;
    LONG rc = RegQueryValueEx(key, name.c_str(), nullptr, &type, nullptr, &size);
    // A missing value is a successful answer with an empty inner optional, which putBack turns
    // into a deletion.
    if (rc == ERROR_FILE_NOT_FOUND) return std::optional<Previous>{};
    if (rc != ERROR_SUCCESS) return std::nullopt;
    Previous p{type, std::vector<BYTE>(size)};
    rc = RegQueryValueEx(key, name.c_str(), nullptr, &p.type, p.data.data(), &size);
    if (rc != ERROR_SUCCESS) return std::nullopt;
    // The second read sets size to the bytes it delivered, which may be fewer than the first call
    // announced.
    p.data.resize(size);
    return std::optional<Previous>{std::move(p)};
}

// The old type goes back with the bytes, so a value that was not REG_SZ regains its type.
void putBack(HKEY key, const std::string& name, const std::optional<Previous>& p) {
    if (p)
        RegSetValueEx(key, name.c_str(), 0, p->type, p->data.data(),
                      static_cast<DWORD>(p->data.size()));
    else
        RegDeleteValue(key, name.c_str());
}

}  // namespace

bool writeTextEverywhere(std::span<const std::string> keys, std::string_view name,
                         std::string_view text) {
    const std::string valueName(name);
    std::deque<ScopedKey> open;  // keys stay where they were made
    std::vector<std::optional<Previous>> before;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, keys[i].c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                         open.emplace_back().out()) != ERROR_SUCCESS)
            return false;
        auto p = previous(open[i].get(), valueName);
        if (!p) return false;
        before.push_back(std::move(*p));
    }
    std::vector<BYTE> data(text.begin(), text.end());
    // A REG_SZ length counts the terminating zero: "abc" is stored as 4 bytes.
    data.push_back(0);
    for (size_t i = 0; i < keys.size(); ++i) {
        // If the write at i = 2 fails, the loop below restores keys 1 and 0 and leaves key 2
        // alone. It ends with i wrapped around, so the function must return straight after it.
        if (RegSetValueEx(open[i].get(), valueName.c_str(), 0, REG_SZ, data.data(),
                          static_cast<DWORD>(data.size())) == ERROR_SUCCESS)
            continue;
        while (i-- > 0) putBack(open[i].get(), valueName, before[i]);
        return false;
    }
    return true;
}

}  // namespace regcfg
