/*
 * Answers questions about the installation by reading below HKEY_LOCAL_MACHINE; nothing is
 * written. Key opening and subkey enumeration are shared helpers that treat a key that cannot be
 * opened as absent, so callers see zero subkeys or false instead of an error. Name comparisons put
 * both sides through upperAnsi first, which makes them ignore case.
 */
#include "regcfg/installation_queries.h"

#include <array>
#include <cstdio>
#include <string>

#include "adapter/lib/os_type.h"
#include "adapter/lib/registry_helpers.h"
#include "adapter/lib/text_format.h"
#include "adapter/shared/identifiers.h"
#include "platform/win32/ansi_case.h"
#include "platform/win32/registry.h"
#include "regcfg/texts.h"

using namespace win32;

namespace regcfg {

namespace {

// Opens path below HKEY_LOCAL_MACHINE for reading; key stays empty when that fails.
void openForReading(const std::string& path, ScopedKey& key) {
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key.out()) != ERROR_SUCCESS)
        *key.out() = nullptr;
}

// Calls f with the name of each subkey of path, in order.
template <typename F>
void forEachSubkey(const std::string& path, F f) {
    ScopedKey key;
    openForReading(path, key);
    if (!key.get()) return;
    for (DWORD i = 0;; ++i) {
        std::array<char, 256> name{};
        // Reset on each round: RegEnumKeyEx takes the buffer size in and writes the name's length
        // back, without the terminator.
        DWORD size = name.size();
        if (RegEnumKeyEx(key.get(), i, name.data(), &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            return;
        f(std::string_view(name.data(), size));
    }
}

unsigned countSubkeys(const std::string& path) {
    unsigned n = 0;
    forEachSubkey(path, [&](std::string_view) { ++n; });
    return n;
}

bool namesOpenHost(std::string_view description) {
    const std::string text = upperAnsi(description);
    for (std::string_view name : kOpenHostNames)
        if (text.find(upperAnsi(name)) != std::string::npos) return true;
    return false;
}

}  // namespace

bool openHostControllerPresent() {
    // A number without a key or description is passed over, since a later one may still name a
    // controller.
    for (int n = 0; n < kUsbHostKeyCount; ++n) {
        char key[96];
        std::snprintf(key, sizeof key, kUsbHostKeyFormat, n);
        std::string description;
        if (ReadRegValue(HKEY_LOCAL_MACHINE, key, kDriverDesc, description) &&
            namesOpenHost(description))
            return true;
    }
    return false;
}

unsigned countAdapterInstances(uint32_t osType) {
    unsigned count = 0;
    if (osType == OS_NT4) {
        const std::string wanted =
            upperAnsi(textf(kNt4ServiceFormat, std::string(kProductCode).c_str()));
        forEachSubkey(std::string(kServicesKey), [&](std::string_view name) {
            // Compares only the leading part, so whatever follows the wanted text is accepted; a
            // name shorter than it cannot match.
            if (upperAnsi(name.substr(0, wanted.size())) == wanted) ++count;
        });
        return count;
    }
    const bool win9x = osType == OS_WIN95 || osType == OS_WIN98;
    const char* root = win9x ? kEnum9x : kEnumNt;
    for (const char* id : DeviceIdList) {
        // A null entry ends the list early.
        if (!id) break;
        // One subkey is one instance; an identifier never enumerated on this bus has no key and
        // adds 0.
        count += countSubkeys(textf(kUsbInstancesFormat, root, id));
        count += countSubkeys(textf(kBusInstancesFormat, root, kPcCardBus, id));
    }
    return count;
}

bool statusMonitorInstalled() {
    ScopedKey key;
    openForReading(std::string(kMonitorKey), key);
    if (!key.get()) return false;
    DWORD type = 0;
    DWORD size = 0;
    const std::string name(kMonitorVersion);
    // With a null data pointer the call tests only that the value exists; its type and contents do
    // not matter.
    return RegQueryValueEx(key.get(), name.c_str(), nullptr, &type, nullptr, &size) ==
           ERROR_SUCCESS;
}

}  // namespace regcfg
