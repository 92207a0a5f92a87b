// The core's periodic work: the transport's tick and the core tick of the
// deferred timer. Link status, tallies, rate and pending requests are not
// yet served; the tick keeps the control layer's guard and completes a
// pending reset.
#include "driver/core/core.h"
#include "driver/core/ql_adapter.h"
#include "driver/cxf/cxf.h"

void QLDeferredWork(QLAdapter*) {}

void QLTick(QLAdapter* a) {
    if (!a) return;
    if (a->controlGuard) {
        // In the run where the countdown was already 0.
        if (a->controlGuardCountdown-- == 0) {
            a->controlGuard = 0;
            if (a->ifb) CXFControl(*a->ifb, CXF_CTL_BUSY_CLEAR);
        }
    }
    QLResetCompletion(a);
}
