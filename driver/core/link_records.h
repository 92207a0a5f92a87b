// What the card says of the network it is in, as the deferred work and the
// 802.11 requests read it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

struct QLAdapter;

// Record 0xFD42: the BSSID; nullopt when the card does not answer with one.
// Passive level.
std::optional<std::array<uint8_t, 6>> QLReadBssid(QLAdapter& adapter);
