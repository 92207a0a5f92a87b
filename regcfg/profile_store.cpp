/*
 * Reads and writes the registry values behind profiles, keys and the installed driver; its reads
 * go to HKEY_LOCAL_MACHINE. Profile searches hand configName to the shared slot helpers, so a slot
 * without a name is skipped like a missing one. Missing and unusable values come back alike as
 * nullopt or false. To store a key, the target keys are collected first and then written in one
 * call.
 */
#include "regcfg/profile_store.h"

#include <cstdio>
#include <vector>

#include "adapter/lib/profile_slots.h"
#include "adapter/lib/registry_helpers.h"
#include "adapter/shared/identifiers.h"
#include "platform/win32/registry.h"
#include "regcfg/arguments.h"
#include "regcfg/text_everywhere.h"
#include "regcfg/texts.h"

using win32::HKEY_LOCAL_MACHINE;

namespace regcfg {

std::string valuesKey(unsigned profile, std::string_view driverKey) {
    return profile == 0 ? std::string(driverKey) : profileKeyPath(profile);
}

std::optional<std::string> readText(std::string_view key, std::string_view name) {
    std::string text;
    if (!ReadRegValue(HKEY_LOCAL_MACHINE, key, name, text)) return std::nullopt;
    return text;
}

std::optional<std::string> configName(uint32_t profile) {
    auto name = readText(profileKeyPath(profile), kConfigName);
    if (!name || name->empty()) return std::nullopt;
    return name;
}

bool profileExists(unsigned profile) {
    return configName(profile).has_value();
}

// The search starts after slot 0. A result of 0 can go straight to valuesKey or storeKeyText,
// where it means the driver key.
unsigned firstProfile() {
    return nextUsedSlot(0, configName).value_or(0);
}

std::optional<unsigned> profileNamed(std::string_view name) {
    return slotNamed(name, configName);
}

bool registryIdentityMatches(std::string_view driverKey, const Variant& variant) {
    uint32_t major = 0;
    uint32_t minor = 0;
    // A value that can't be read counts as a mismatch, so an absent identity does not pass.
    return ReadRegDword(HKEY_LOCAL_MACHINE, driverKey, kDriverMajor, major) &&
           ReadRegDword(HKEY_LOCAL_MACHINE, driverKey, kDriverMinor, minor) &&
           major == variant.driverMajor && minor == variant.driverMinor;
}

std::optional<recEncryption> storedKeyRecord(unsigned profile, std::string_view driverKey) {
    const auto text = readText(valuesKey(profile, driverKey), kEncryption);
    if (!text) return std::nullopt;
    auto record = decodeEncryptionText(*text);
    if (!record || record->tag != kEncryptionRecordTag) return std::nullopt;
    return record;
}

ExitCode storeKeyText(unsigned profile, std::string_view driverKey, std::string_view text) {
    // An empty path would name the root itself.
    if (driverKey.empty()) return kExitRegistry;
    std::vector<std::string> keys;
    bool active = profile == 0;
    if (!active) {
        if (!profileExists(profile)) return kExitRegistry;
        keys.push_back(profileKeyPath(profile));
        // If ConfigType is unreadable, active stays false and the driver key is left alone. With
        // ConfigType 1, profile 1 yields two keys and profile 2 one.
        uint32_t current = 0;
        active =
            ReadRegDword(HKEY_LOCAL_MACHINE, driverKey, kConfigType, current) && current == profile;
    }
    if (active) keys.emplace_back(driverKey);
    // The profile and the driver key agree afterwards, whatever fails.
    return writeTextEverywhere(keys, kEncryption, text) ? kExitSuccess : kExitRegistry;
}

}  // namespace regcfg
