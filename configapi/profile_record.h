// The library's current profile, recTarnetInfo: the fields one profile (or
// the active configuration) has in the registry, loaded and stored field by
// field through the ProfileFieldTable.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "adapter/shared/wep_record.h"

// The room of each text field, terminating zero included.
inline constexpr size_t kProfileTextBytes = 256;
using ProfileText = std::array<char, kProfileTextBytes>;

struct TarnetInfo {
    ::recEncryption recEncryption{};
    ProfileText szEncryption{};
    ProfileText szDesiredSSID{};
    ProfileText szOwnSSID{};
    ProfileText szOwnName{};
    uint32_t systemScale = 0;
    uint32_t microwaveRobustness = 0;
    uint32_t rtsThreshold = 0;
    uint32_t powerManagement = 0;
    uint32_t createIBSS = 0;
    uint32_t apMode = 0;
    uint32_t portType = 0;
    uint32_t ownChannel = 0;
    ProfileText networkAddress{};
    uint32_t networkType = 0;
    ProfileText szConfigName{};
    uint32_t configured = 0;
    uint32_t driverEnable = 0;
    uint32_t ioBaseAddress = 0;
    uint32_t interruptNumber = 0;
    uint32_t driverVariant = 0;
    uint32_t driverMajor = 0;
    uint32_t driverMinor = 0;
    uint32_t softexPcmcia = 0;
    uint32_t tcpipBehavior = 0;
};

// The text of a field, up to its first zero.
std::string_view textOf(const ProfileText& field);
// Sets a field to at most 255 bytes of text (up to its first zero) and
// zero-fills the rest.
void setText(ProfileText& field, std::string_view text);
