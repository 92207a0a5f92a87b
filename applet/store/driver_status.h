// The applet's road to a running adapter: whether its driver answers and
// which channels it allows, and pushing a record's profile to it.
#pragma once

#include "applet/profile_record.h"

namespace applet {

// What the driver answers when it cannot be reached, and the apply action.
inline constexpr uint16_t kChannelsWhenUnreachable = 0x7FF;
inline constexpr uint16_t kActionApply = 0x80;
// The longest network name a counted-string record carries.
inline constexpr size_t kNetworkNameMax = 32;

void ReadDriverStatus(AdapterRecord* record);
int ApplyProfileToAdapter(AdapterRecord* record);

}  // namespace applet
