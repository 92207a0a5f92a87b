// A profile's values in the registry (below HKEY_LOCAL_MACHINE), read and
// written by scope: each row of the ProfileFieldTable a tool knows lies in
// the key of its scope, the adapter's driver key or the profile's subkey.
// The tools differ only in how they read texts and whose rows and defaults
// they take, and each makes of a failed write what it must; numbers are
// written in the form of the system they run on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "adapter/lib/profile_field_table.h"
#include "adapter/lib/profile_record.h"

// The key of each scope. An empty key (the driver key of an adapter that is
// not installed) is neither read nor written: its rows read as missing and
// fail to write.
struct ProfileKeys {
    std::string driverKey;   // kScopeDriverKey's rows
    std::string profileKey;  // kScopeProfile's rows

    const std::string& of(uint32_t scope) const {
        return scope == kScopeProfile ? profileKey : driverKey;
    }
};

// The rows of both scopes in one key: the active configuration that a
// driver key holds.
inline ProfileKeys bothScopesIn(std::string_view key) {
    return {std::string(key), std::string(key)};
}

enum class StoredText {
    // REG_SZ values only, up to their first zero, cut to the field.
    CutToField,
    // Any value type the registry helpers read; a text that does not fit
    // the field counts as missing.
    MissingWhenTooLong,
};

struct ProfileForms {
    uint32_t tool;    // kFieldOfApplet or kFieldOfLibrary: whose rows and defaults
    uint32_t osType;  // numbers as REG_DWORD on the NT family, as decimal text on 95, 98 and ME
    StoredText texts;
};

// The tool's rows whose read scope is in scopes, each from its scope's key.
// A missing or empty text takes the row's default, and so does a missing
// number or one outside the row's range.
void readProfileValues(uint32_t scopes, const ProfileKeys& keys, const ProfileForms& forms,
                       ProfileValues& values);

// The tool's rows whose write scope is in scopes, each into its scope's key
// (rows that are not written under their WriteCondition apart). True when
// every value was written; the values after a failed one are written all
// the same.
bool writeProfileValues(uint32_t scopes, const ProfileKeys& keys, const ProfileForms& forms,
                        const ProfileValues& values);

// The tool's rows whose write scope is in scopes, from one record into
// another.
void copyProfileValues(uint32_t tool, uint32_t scopes, const ProfileValues& from,
                       ProfileValues& to);

// A new profile: the table's defaults for the tool's rows of a profile, and
// the driver's switch on, which is one of its settings too.
void resetProfileValues(uint32_t tool, ProfileValues& values);

// One value of a profile's key in the form a tool reads it; nothing for an
// empty key.
std::optional<std::string> readStoredText(std::string_view key, std::string_view name,
                                          StoredText form);
// A REG_DWORD, or decimal text; nothing for an empty key.
std::optional<uint32_t> readStoredNumber(std::string_view key, std::string_view name);

// A number in the form of the system: REG_DWORD on the NT family, decimal
// text on 95, 98 and ME. Creates the key when it is missing.
bool writeStoredNumber(uint32_t osType, std::string_view key, std::string_view name,
                       uint32_t value);

// A REG_SZ value up to its first zero, cut to maxBytes; nothing for a
// missing value or one of another type. It leaves the last registry error
// as it was.
std::optional<std::string> readRegSz(std::string_view key, std::string_view name,
                                     size_t maxBytes = kProfileTextBytes - 1);
