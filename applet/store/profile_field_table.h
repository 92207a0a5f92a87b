// The applet's ProfileFieldTable: each named value of a profile with its
// type, where it is read from and written to, its default and range, and
// the legacy name the provisioning import tries first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "applet/profile_record.h"

namespace applet {

// Scope bits: the adapter's driver key, the profile's subkey.
inline constexpr uint32_t kScopeDriverKey = 1;
inline constexpr uint32_t kScopeProfile = 2;
// WriteProfileFields' mask that puts every row of either scope into one key.
inline constexpr uint32_t kScopeActiveConfiguration = 0x83;

enum class FieldType { Dword, Text };
enum class ImportConversion { None, RtsReservation, Keys };

struct ProfileField {
    const char* name;
    FieldType type;
    uint32_t readScope;
    uint32_t writeScope;
    uint32_t defaultValue;
    const char* defaultText;  // null: no default text
    uint32_t minimum;
    uint32_t maximum;        // 0: no range check
    const char* legacyName;  // null: not imported
    ImportConversion conversion;
    uint32_t ProfileRecord::*dword;
    TextField ProfileRecord::*text;
};

inline constexpr size_t kProfileFieldCount = 21;
extern const std::array<ProfileField, kProfileFieldCount> ProfileFieldTable;

// The row's default text: for Encryption the built-in scrambled key record,
// else the row's own (empty when it has none).
std::string_view defaultTextOf(const ProfileField& row);
// The range check: the default when the row has a range the value is
// outside of.
uint32_t checkedValue(const ProfileField& row, uint32_t value);

}  // namespace applet
