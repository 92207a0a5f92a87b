// The ProfileFieldTable: each named value of a profile with its type, where
// it is read from and written to, its default and range, and the legacy
// name the applet's provisioning import tries first. The applet and the
// configuration library each know a subset of the rows (the tools column).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "adapter/lib/profile_record.h"

// Scope bits: the adapter's driver key, the profile's subkey.
inline constexpr uint32_t kScopeDriverKey = 1;
inline constexpr uint32_t kScopeProfile = 2;

enum class FieldType { Dword, Text };
enum class ImportConversion { None, RtsReservation, Keys };
// Whether a row in its write scope is written.
enum class WriteCondition {
    Always,
    // Only NT 4 takes a card's resources from the registry, and never those
    // of a PC card (SoftexPcmcia); as REG_DWORD on it.
    Nt4Resource,
    NotForPcCard,
};

// The tools whose table holds a row.
inline constexpr uint32_t kFieldOfApplet = 1;
inline constexpr uint32_t kFieldOfLibrary = 2;
inline constexpr uint32_t kFieldOfBoth = kFieldOfApplet | kFieldOfLibrary;

struct ProfileField {
    const char* name;
    FieldType type;
    uint32_t readScope;   // a scope bit, or 0: never read
    uint32_t writeScope;  // a scope bit, or 0: never written
    uint32_t defaultValue;
    const char* defaultText;  // null: no default text
    uint32_t minimum;
    uint32_t maximum;        // 0: no range check
    const char* legacyName;  // null: not imported
    ImportConversion conversion;
    uint32_t ProfileValues::*dword;
    ProfileText ProfileValues::*text;
    uint32_t tools;
    uint32_t defaultTextTools;  // the tools that take defaultText; the others have none
    WriteCondition written = WriteCondition::Always;
};

inline constexpr size_t kProfileFieldRows = 22;
extern const std::array<ProfileField, kProfileFieldRows> ProfileFieldTable;

// The rows of one tool's table (kFieldOfApplet or kFieldOfLibrary), in the
// table's order.
std::span<const std::reference_wrapper<const ProfileField>> profileFieldsOf(uint32_t tool);

// The row's default text in a tool: for Encryption the built-in scrambled
// key record, else the row's own (empty when it has none for the tool).
std::string_view defaultTextOf(const ProfileField& row, uint32_t tool);
// The range check: the default when the row has a range the value is
// outside of.
uint32_t checkedValue(const ProfileField& row, uint32_t value);
