// The profile slots of the store (Config01 to Config99 below a record's
// profile base key) and a record's working profile: reading and writing
// its values by the field table, selecting, saving, deleting and
// activating profiles.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "applet/profile_record.h"

namespace applet {

// Slots.
int ReadProfileName(std::string_view base, uint32_t n, std::string& text);
void WriteProfileName(std::string_view base, uint32_t n, std::string_view name);
uint32_t FirstProfile(const AdapterRecord* adapter);
uint32_t NextProfile(const AdapterRecord* adapter, uint32_t n);
std::string GetProfileName(const AdapterRecord* adapter, uint32_t n);
void SetProfileName(const AdapterRecord* adapter, uint32_t n, std::string_view name);
uint32_t FindProfileByName(const AdapterRecord* adapter, std::string_view name);
uint32_t AllocateProfile(AdapterRecord* adapter);
void DeleteProfile(AdapterRecord* adapter, uint32_t n);
void SetActiveProfileNumber(const AdapterRecord* adapter, uint32_t n);

// Values. WriteProfileFields' mask that puts every row of either scope
// into one key.
inline constexpr uint32_t kScopeActiveConfiguration = 0x83;
void ReadProfileFields(uint32_t mask, std::string_view key, uint32_t n, ProfileRecord& record);
void WriteProfileFields(uint32_t mask, std::string_view key, uint32_t n,
                        const ProfileRecord& record);
void ReadIdentityValues(std::string_view driverKey, ProfileRecord& record);
void SetNewProfileDefaults(ProfileRecord& record);
int SelectProfile(AdapterRecord* adapter, uint32_t n);
int SaveCurrentProfile(AdapterRecord* adapter);

// 1 when the registry identity is the applet's, else 3 (also for null).
int CheckDriverIdentity(AdapterRecord* record);
// The current profile of p into every adapter's active configuration, and
// pushed to each that is present; 0 when a push failed.
int ActivateCurrentProfile(AdapterRecord* p);

// The profile number a driver key's "ConfigType" names: 1 when it is
// missing, 0, or outside the numbering.
uint32_t profileNumberOf(std::string_view driverKey);

}  // namespace applet
