// The values one profile (or the active configuration in an adapter's
// driver key) holds in the profile store, each field named as its registry
// value; every tool loads and stores them through the ProfileFieldTable.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "adapter/shared/wep_record.h"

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

// The text of a fixed field (a profile's, or one of a tool's records), up
// to its first zero.
template <size_t N>
std::string_view textOf(const std::array<char, N>& field) {
    return {field.data(), strnlen(field.data(), N)};
}
// Sets a fixed field to at most N - 1 bytes of text (up to its first zero)
// and zero-fills the rest.
template <size_t N>
void setText(std::array<char, N>& field, std::string_view text) {
    text = text.substr(0, text.find('\0'));
    field.fill('\0');
    std::copy_n(text.data(), std::min(text.size(), N - 1), field.data());
}
