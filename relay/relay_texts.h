// The relay's own texts.
#pragma once

#include <string_view>

// What the real-mode initialization writes to the console.
inline constexpr std::string_view kRelayRealModeInitText = "QUKIV51: Real Mode Init called\r\n";
