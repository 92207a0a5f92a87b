// The utility's view of the registry it works on: the profile store (the
// profiles' subkeys below the store key, each with its "ConfigName") and the
// adapter's driver key, which holds the active values and the identity of
// the installed driver. Profile 0 stands for the driver key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "adapter/lib/registry_layout.h"
#include "adapter/shared/wep_record.h"
#include "regcfg/exit_codes.h"
#include "regcfg/variant.h"

namespace regcfg {

// The key that holds profile p's values: its subkey, or the driver key for 0.
std::string valuesKey(unsigned profile, std::string_view driverKey);

// A profile exists when its subkey has a non-empty "ConfigName".
std::optional<std::string> configName(uint32_t profile);
bool profileExists(unsigned profile);
// The first profile 1 to 99 that exists; 0 when none does.
unsigned firstProfile();
// The first profile 1 to 99 whose "ConfigName" is exactly name.
std::optional<unsigned> profileNamed(std::string_view name);

// A text value (any value type, read as the library reads it).
std::optional<std::string> readText(std::string_view key, std::string_view name);

// The driver key's "DriverMajor" and "DriverMinor" are the build's.
bool registryIdentityMatches(std::string_view driverKey, const Variant& variant);

// Profile p's "Encryption" as a key record: 102 characters that unscramble
// to a record with the record tag; nullopt otherwise.
std::optional<recEncryption> storedKeyRecord(unsigned profile, std::string_view driverKey);

// Stores a key text as profile p's "Encryption": p 1 to 99 must exist and
// takes it; the driver key takes it too when p is the active profile
// ("ConfigType"), and for p = 0 it alone does. Both keys are written or
// neither. kExitSuccess, or kExitRegistry when the profile does not exist or
// a key could not be written.
ExitCode storeKeyText(unsigned profile, std::string_view driverKey, std::string_view text);

}  // namespace regcfg
