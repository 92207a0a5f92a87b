// The values one profile (or the active configuration in an adapter's
// driver key) holds in the profile store, each field named as its registry
// value; every tool loads and stores them through the ProfileFieldTable.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "adapter/shared/wep_record.h"
#include "base/fixed_text.h"

// The room of each text field, terminating zero included; a longer registry
// text does not fit.
inline constexpr size_t kProfileTextBytes = 256;
using ProfileText = std::array<char, kProfileTextBytes>;

struct ProfileValues {
    recEncryption keys{};  // what Encryption unscrambles to
    ProfileText Encryption{};
    ProfileText DesiredSSID{};
    ProfileText OwnSSID{};
    ProfileText OwnName{};
    uint32_t SystemScale = 0;
    uint32_t MicroWaveRobustness = 0;
    uint32_t RTSThreshold = 0;
    uint32_t PMEnabled = 0;
    uint32_t CreateIBSS = 0;
    uint32_t APMode = 0;
    uint32_t PortType = 0;
    uint32_t OwnChannel = 0;
    ProfileText NetworkAddress{};
    uint32_t NetworkType = 0;
    ProfileText ConfigName{};
    uint32_t Configured = 0;
    uint32_t DriverEnable = 0;
    uint32_t IoBaseAddress = 0;
    uint32_t InterruptNumber = 0;
    uint32_t DriverVariant = 0;
    uint32_t DriverMajor = 0;
    uint32_t DriverMinor = 0;
    uint32_t SoftexPcmcia = 0;
    uint32_t TCPIPBehavior = 0;
    uint32_t Silent = 0;
};
