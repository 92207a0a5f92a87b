/*
 * Checks the texts that go into device names by fixed ASCII ranges, so the locale has no say;
 * netCfgInstanceId reads the registry value and hands it on only if isGuidText accepts its shape.
 */
#include "adapter/lib/device_names.h"

#include "adapter/lib/registry_helpers.h"
#include "adapter/lib/texts.h"
#include "platform/win32/registry.h"

namespace {

bool isAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace

bool validProductCode(std::string_view code) {
    if (code.empty() || code.size() > kProductCodeMax) return false;
    for (char c : code)
        if (!isAlnum(c)) return false;
    return true;
}

bool isGuidText(std::string_view text) {
    constexpr std::string_view kShape = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
    // Makes the indexing below valid: both texts then have the same 38 characters.
    if (text.size() != kShape.size()) return false;
    for (size_t i = 0; i < kShape.size(); ++i) {
        // An x in the shape takes a hex digit; braces and hyphens must match exactly.
        if (kShape[i] == 'x' ? !isHex(text[i]) : text[i] != kShape[i]) return false;
    }
    return true;
}

std::optional<std::string> netCfgInstanceId(std::string_view instanceKeyPath) {
    std::string id;
    if (!ReadRegValue(win32::HKEY_LOCAL_MACHINE, instanceKeyPath, kNetCfgInstanceIdValue, id))
        return std::nullopt;
    // The value becomes a device path: only an instance id may.
    if (!isGuidText(id)) return std::nullopt;
    return id;
}
