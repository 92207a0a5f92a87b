// The profile store's layout, which every tool shares, and the applet's own
// numbers on it.
#pragma once

#include <cstdint>

#include "adapter/lib/registry_layout.h"

namespace applet {

using ::kConfigName;
using ::kConfigType;
using ::kCurConf;
using ::kMaxProfiles;
using ::kProfileStoreKey;
using ::profileValueName;

// The number that stands for no profile, and what slot searches return when
// they find nothing.
inline constexpr uint32_t kNoProfile = 100;
// The name a new profile gets.
inline constexpr const char* kDefaultProfileName = "Default";

}  // namespace applet
