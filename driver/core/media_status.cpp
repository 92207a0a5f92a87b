// The media state the core last handed to the upper edge.
#include "driver/core/core.h"
#include "driver/core/ql_adapter.h"
#include "driver/upper/instance_table.h"
#include "driver/upper/upper.h"

using namespace kern;

void QLIndicateMediaStatus(QLAdapter* a, NDIS_STATUS status) {
    if (!a) return;
    if (InterlockedExchange(&a->mediaState, status) != status)
        UNQueueStatus(InstanceCoreToUpper(a), status);
}

void QLInitialDisconnect(PVOID, PVOID context, PVOID, PVOID) {
    auto* a = static_cast<QLAdapter*>(context);
    a->initialDisconnectTimerSet = false;
    // Once, whatever the enable left in the media state: NDIS starts out
    // believing the medium is connected.
    InterlockedExchange(&a->mediaState, NDIS_STATUS_MEDIA_DISCONNECT);
    UNQueueStatus(InstanceCoreToUpper(a), NDIS_STATUS_MEDIA_DISCONNECT);
}
