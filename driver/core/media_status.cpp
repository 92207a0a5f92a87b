// The media state the core last handed to the upper edge.
#include "driver/core/core.h"
#include "driver/core/ql_adapter.h"
#include "driver/core/upper.h"
#include "driver/instance_table.h"

using namespace kern;

void QLQueueMediaStatus(QLAdapter* a, NDIS_STATUS status, bool always) {
    if (QLUpperEdge* upper = InstanceCoreToEdge(a))
        upper->queueMediaStatus(&a->mediaState, status, always);
    else
        InterlockedExchange(&a->mediaState, status);
}

void QLIndicateMediaStatus(QLAdapter* a, NDIS_STATUS status) {
    if (!a) return;
    QLQueueMediaStatus(a, status, false);
}

void QLInitialDisconnect(PVOID, PVOID context, PVOID, PVOID) {
    auto* a = static_cast<QLAdapter*>(context);
    a->initialDisconnectTimerSet = false;
    // Once, whatever the enable left in the media state: NDIS starts out
    // believing the medium is connected.
    QLQueueMediaStatus(a, NDIS_STATUS_MEDIA_DISCONNECT, true);
}
