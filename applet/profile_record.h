// The applet's records: one working profile (ProfileRecord) and, per
// installed adapter, where its keys are, whether its driver answers and
// which profile is current (AdapterRecord). They live for one entry of the
// applet.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "adapter/lib/profile_record.h"

struct DriverConnection;

namespace applet {

inline constexpr size_t kDescriptionBytes = 64;
inline constexpr size_t kKeyPathBytes = 128;

// The stored values and what the applet keeps beside them.
struct ProfileRecord : ProfileValues {
    uint32_t reachable = 0;
    uint16_t channelMask = 0;
    uint32_t newProfile = 0;
};

struct AdapterRecord {
    ProfileRecord profile{};
    DriverConnection* connection = nullptr;  // owned; null when the driver could not be opened
    uint32_t present = 0;
    uint32_t fresh = 0;
    std::array<char, kDescriptionBytes> description{};
    std::array<char, kKeyPathBytes> driverKey{};
    std::array<char, kKeyPathBytes> profileBaseKey{};
    int32_t busType = 0;
    uint32_t index = 0;
    uint32_t currentProfile = 0;

    std::string_view driverKeyPath() const { return textOf(driverKey); }
    std::string_view baseKeyPath() const { return textOf(profileBaseKey); }
};

// The merge's temporary record, whose store is an adapter's driver key.
inline constexpr int32_t kBusMergeTemporary = 3;

}  // namespace applet
