// The driver's side of the 98/ME request relay: whether to use it, loading
// it with its version check and registering the query function when an
// adapter is enabled, and deregistering when that adapter halts.
#pragma once

#include <cstdint>

#include "relay/relay_interface.h"

// "LoadVxD" 1 on Windows 98 or ME (an OsLevel below the NT family's 0x31).
bool relayLinkWanted(uint32_t loadVxD, uint32_t osLevel);

// Passive level. Loads and initializes "QUKIV51.VXD" (once for the system),
// checks its version and registers query with context; the adapter that
// registers last receives every tool's request. False, and nothing
// registered, when the relay cannot be loaded, answers another version or
// refuses the registration: the adapter then runs without the relay.
bool relayLinkRegister(RelayQueryFunction query, kern::NDIS_HANDLE context);

// Passive level, at halt of an adapter that registered. Returns once no
// tool's call runs in context any more, so that the caller may free it; an
// adapter that registered later keeps the relay.
void relayLinkDeregister(kern::NDIS_HANDLE context);
