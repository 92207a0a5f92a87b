// What installing the machine's network writes: the interface table of
// the RQ630s (in adapter order) and the wired adapters after them, each
// with a DHCP lease from the gateway.
#pragma once

#include "machine/edition_layout.h"
#include "platform/win32/types.h"

namespace machine {

// 0 or the registry's error.
win32::LONG writeNetworkInstallation(Edition edition, int adapters, int wired);

}  // namespace machine
