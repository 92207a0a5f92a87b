// The core tick: run twice in the upper edge's deferred timer each time the
// transport's tick asks for it. At dispatch level, so it never waits: what
// needs the card it leaves to the deferred work as requests.
#include "driver/core/core.h"
#include "driver/core/ql_adapter.h"
#include "driver/cxf/cxf.h"

using namespace kern;

namespace {

constexpr LONG kRateAt = 12;
constexpr LONG kPollTimerReload = 24;

// Decrements a countdown that is not 0: the value it reached, or -1 when it
// was 0 already.
LONG countDown(volatile LONG* countdown) {
    LONG now = *countdown;
    while (now > 0) {
        const LONG seen = InterlockedCompareExchange(countdown, now - 1, now);
        if (seen == now) return now - 1;
        now = seen;
    }
    return -1;
}

}  // namespace

void QLTick(QLAdapter* a) {
    if (!a) return;
    if (!a->blocked) {
        const LONG poll = countDown(&a->pollTimer);
        if (poll == kRateAt) InterlockedExchange(&a->rateRequest, 1);
        if (poll == 0) {
            InterlockedExchange(&a->talliesRequest, 1);
            // Unless a connect report has just loaded it afresh.
            InterlockedCompareExchange(&a->pollTimer, kPollTimerReload, 0);
        }
    }
    if (a->controlGuard) {
        // In the run where the countdown was already 0.
        if (a->controlGuardCountdown-- == 0) {
            kern::InterlockedExchange(&a->controlGuard, 0);
            if (a->ifb) CXFControl(*a->ifb, CXF_CTL_BUSY_CLEAR);
        }
    }
    QLResetCompletion(a);
    if (countDown(&a->outOfRangeCountdown) == 0)
        QLIndicateMediaStatus(a, NDIS_STATUS_MEDIA_DISCONNECT);
}
