// The profile store: up to 99 named profiles under the store key, each in a
// subkey of its own, and the active configuration in the adapter's driver
// key, which the driver reads when it starts. The library keeps one profile
// in memory (recTarnetInfo), the profile names and the current profile
// number; QLInitializeProfiles loads them, the operations below read and
// write them.
//
// Numbers are written as REG_DWORD on the NT family and as decimal text on
// 95, 98 and ME; both forms are read. Without an installed adapter nothing
// is read from or written below the driver key.
//
// Writes report QL_DATA_NOT_WRITEABLE when any value could not be written;
// the values after it are still written.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "adapter/lib/registry_layout.h"
#include "configapi/profile_record.h"

// The handle of the active configuration, and what the slot searches return
// when they find nothing.
inline constexpr uint32_t kNoProfile = 100;
inline constexpr const char* kDefaultProfileName = "Default";
inline constexpr const char* kDeletedProfileName = "CONFIG DELETED";
// GetComputerName's room for the own name, terminating zero included.
inline constexpr uint32_t kOwnNameBytes = 33;

enum class ProfileTarget {
    CurrentProfile,       // the current profile's subkey
    ActiveConfiguration,  // the adapter's driver key
};

struct ProfileStoreState {
    TarnetInfo recTarnetInfo{};
    uint32_t currentProfile = 0;
    // Slot n holds the name of profile n; slot 0 stays empty.
    std::array<ProfileText, kMaxProfiles + 1> names{};
    // What the registry held for each name when this library last read or
    // wrote it, so that only the names this library changed are written
    // back and profiles other programs added meanwhile are left alone.
    std::array<std::string, kMaxProfiles + 1> storedNames{};
};

ProfileStoreState& profileStore();
void resetProfileStore();

void ResetProfile();
void ReadProfileFields(ProfileTarget target);
uint32_t WriteProfileFields(ProfileTarget target);
uint32_t WriteProfileNames();
std::string ProfileNameGet(uint32_t n);
void ProfileNameSet(uint32_t n, std::string_view text);
int MakeProfileCurrent(uint32_t n);
uint32_t InsertProfile();
uint32_t DeleteProfileSlot(uint32_t n);
uint32_t FirstProfile();
uint32_t NextProfile(uint32_t n);
uint32_t ValidHandle(uint32_t n);

// The initialization of QLInitializeProfiles after its check: 0, or
// QL_DATA_NOT_WRITEABLE when one of its registry writes failed (everything
// is loaded all the same).
uint32_t InitializeProfileStore();
