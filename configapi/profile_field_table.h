// ProfileFieldTable: the named registry values of a profile, with the field
// of recTarnetInfo each fills, its type, where it is read from and written
// to, its range and its default.
#pragma once

#include <cstdint>
#include <span>

#include "configapi/profile_record.h"

enum class FieldType : uint8_t { Text = 1, Number = 4 };

// Where a value is read from or written to.
enum class Scope : uint8_t {
    None = 0,
    DriverKey = 1,  // the active configuration only
    Profile = 2,    // a profile's subkey, and the active configuration
};

// How the applet's provisioning import converts a legacy value.
enum class LegacyConversion : uint8_t { None = 0, KeyRecord = 1, TrueFalseThreshold = 2 };

struct ProfileField {
    FieldType type;
    Scope readScope;
    Scope writeScope;
    const char* name;
    ProfileText TarnetInfo::*text;  // text rows
    uint32_t TarnetInfo::*number;   // number rows
    uint32_t minimum;
    uint32_t maximum;  // 0: no range check
    uint32_t defaultNumber;
    const char* defaultText;  // null: none
    bool defaultIsKeyText;    // the stored default "Encryption" text
    const char* legacyName;   // null: none
    LegacyConversion conversion;
};

std::span<const ProfileField> ProfileFieldTable();
