// Media statuses on their way to NDIS: queued from any context, indicated
// only from the deferred timer. The queue keeps the newest two.
#include "driver/upper/un_adapter.h"
#include "driver/upper/upper.h"

using namespace kern;

// Drops a status equal to the newest one queued, then asks for the timer, whose
// UNIndicateQueuedStatus empties the queue under the same lock.
void UNQueueStatus(UNAdapter* a, NDIS_STATUS status) {
    if (!a) return;
    NdisAcquireSpinLock(&a->lock);
    const bool repeat = a->statusCount > 0 && a->statusQueue[a->statusCount - 1] == status;
    if (!repeat) {
        // With A and B queued, C moves B to slot 0 and takes slot 1; A is lost.
        if (a->statusCount >= 2) {
            a->statusQueue[0] = a->statusQueue[1];
            a->statusCount = 1;
        }
        a->statusQueue[a->statusCount++] = status;
    }
    NdisReleaseSpinLock(&a->lock);
    UNRequestTimer(a);
}

void UNIndicateQueuedStatus(UNAdapter* a) {
    NDIS_STATUS queued[2];
    int32_t count;
    // Copied out under the lock, so NDIS is called without holding it.
    NdisAcquireSpinLock(&a->lock);
    count = a->statusCount;
    for (int32_t i = 0; i < count; ++i) queued[i] = a->statusQueue[i];
    a->statusCount = 0;
    NdisReleaseSpinLock(&a->lock);
    if (count == 0) return;
    const NDIS_STATUS before = a->lastIndicated;
    for (int32_t i = 0; i < count; ++i) {
        NdisMIndicateStatus(a->miniportHandle, queued[i], nullptr, 0);
        NdisMIndicateStatusComplete(a->miniportHandle);
        a->lastIndicated = queued[i];
    }
    // Compared after the whole batch: X then Y, with Y indicated last time, leaves the send count
    // alone.
    if (a->lastIndicated != before) {
        InterlockedExchange(&a->pendingSends, 0);
        a->pendingSendLimit = kPendingSendLimit;
    }
}
