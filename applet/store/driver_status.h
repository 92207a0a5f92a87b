// The applet's road to the running adapters: whether a driver answers and
// which channels it allows, whether the installed driver is the applet's,
// and pushing the current profile to every adapter.
#pragma once

#include "applet/profile_record.h"

namespace applet {

// What the driver answers when it cannot be reached, and the apply action.
inline constexpr uint16_t kChannelsWhenUnreachable = 0x7FF;
inline constexpr uint16_t kActionApply = 0x80;
// The longest network name a counted-string record carries.
inline constexpr size_t kNetworkNameMax = 32;

void ReadDriverStatus(AdapterRecord* record);
// 1 when the registry identity is the applet's, else 3 (also for null).
int CheckDriverIdentity(AdapterRecord* record);
int ApplyProfileToAdapter(AdapterRecord* record);
int ActivateCurrentProfile(AdapterRecord* record);

}  // namespace applet
