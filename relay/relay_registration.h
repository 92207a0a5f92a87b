// The relay's one registration for the whole system, and the calls in
// flight through it. A call takes the registered function and context as
// it starts and holds them until it ends, so that a deregistration can wait
// until nothing runs in the driver's context any more.
#pragma once

#include "platform/kernel/wdm.h"
#include "relay/relay_interface.h"

struct RelayCall {
    kern::LIST_ENTRY link{};
    RelayQueryFunction query = nullptr;
    kern::NDIS_HANDLE context = nullptr;
};

// At load: nothing registered, nothing in flight.
void relayInitialize();

// False when nothing is registered; otherwise the call holds the
// registration until relayEndCall.
bool relayBeginCall(RelayCall& call);
void relayEndCall(RelayCall& call);

// False for a null function (nothing changes).
bool relayRegister(RelayQueryFunction query, kern::NDIS_HANDLE context);
// Passive level: may wait for calls in flight into that context.
void relayDeregister(kern::NDIS_HANDLE context);
