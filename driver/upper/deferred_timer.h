// The upper edge's deferred timer, as initialization and halt handle it.
#pragma once

struct UNAdapter;

// Sets the timer when requests were counted while the adapter started.
void UNServeCountedRequests(UNAdapter* adapter);
// Halt: no request arms the timer any more; a pending run is cancelled and
// a running one finished before this returns. Passive level.
void UNStopDeferredTimer(UNAdapter* adapter);
