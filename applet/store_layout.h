// The profile store's layout, which the configuration library, the console
// utility and the applet share: one definition, taken from where it lives.
#pragma once

#include <cstdint>

#include "configapi/profile_store.h"

namespace applet {

using ::kDefaultProfileName;
using ::kMaxProfiles;
using ::kNoProfile;
using ::kProfileStoreKey;

}  // namespace applet
