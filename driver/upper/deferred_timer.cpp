// The upper edge's single serialization point: one NDIS timer that, as long
// as requests for it keep coming, resumes sends, indicates received frames,
// completes deferred requests, indicates media statuses and runs the core
// tick. Only its request count and armed flag are guarded by the lock; the
// passes run outside it.
#include "driver/upper/deferred_timer.h"

#include "driver/core/core.h"
#include "driver/instance_table.h"
#include "driver/upper/un_adapter.h"
#include "driver/upper/upper.h"

using namespace kern;

namespace {

constexpr LONGLONG kHaltPollMs = 10;

// Under the lock: counts a request and sets the timer unless it is set or running.
void countAndArmLocked(UNAdapter* a) {
    InterlockedIncrement(&a->timerRequests);
    if (InterlockedExchange(&a->timerArmed, 1) == 0) NdisMSetTimer(&a->deferredTimer, 0);
}

}  // namespace

void UNRequestTimer(UNAdapter* a) {
    if (!a) return;
    if (a->initializationCount != 0) {
        InterlockedIncrement(&a->timerRequests);
        return;
    }
    NdisAcquireSpinLock(&a->lock);
    // Once halt has begun nothing may set the timer again.
    if (a->initialized) countAndArmLocked(a);
    NdisReleaseSpinLock(&a->lock);
}

void UNServeCountedRequests(UNAdapter* a) {
    NdisAcquireSpinLock(&a->lock);
    if (a->initialized && a->timerRequests > 0 && InterlockedExchange(&a->timerArmed, 1) == 0)
        NdisMSetTimer(&a->deferredTimer, 0);
    NdisReleaseSpinLock(&a->lock);
}

void UNDeferredTimer(PVOID, PVOID context, PVOID, PVOID) {
    auto* a = static_cast<UNAdapter*>(context);
    for (;;) {
        NdisAcquireSpinLock(&a->lock);
        if (InterlockedExchange(&a->timerRequests, 0) == 0) {
            InterlockedExchange(&a->timerArmed, 0);
            NdisReleaseSpinLock(&a->lock);
            return;
        }
        NdisReleaseSpinLock(&a->lock);
        UNResumeSends(a);
        UNIndicateReceived(a);
        UNCompleteDeferredRequests(a);
        UNIndicateQueuedStatus(a);
        if (a->initialized && InterlockedExchange(&a->coreTickWanted, 0)) {
            if (QLAdapter* core = InstanceUpperToCore(a)) {
                QLTick(core);
                QLTick(core);
            }
        }
    }
}

void UNStopDeferredTimer(UNAdapter* a) {
    NdisAcquireSpinLock(&a->lock);
    InterlockedExchange(&a->initialized, 0);
    BOOLEAN cancelled = FALSE;
    NdisMCancelTimer(&a->deferredTimer, &cancelled);
    if (cancelled) InterlockedExchange(&a->timerArmed, 0);
    NdisReleaseSpinLock(&a->lock);
    // A run already under way clears the flag when it finds no more requests.
    while (a->timerArmed) {
        LARGE_INTEGER interval{-kHaltPollMs * 10000};
        KeDelayExecutionThread(KernelMode, FALSE, &interval);
    }
}
