// The NDIS reset of the card and its completion, which waits for the link.
#include "driver/core/core.h"
#include "driver/core/ql_adapter.h"
#include "driver/core/upper.h"
#include "driver/instance_table.h"

using namespace kern;

namespace {

constexpr uint16_t kPortTypeWithoutLink = 3;
constexpr uint8_t kResetGuard = 20;
// Without a link the guard's polls would be hundreds of runs apart; from
// this run on every run polls, so that the reset completes by run 40.
constexpr uint16_t kResetPollEveryRunFrom = 38;

}  // namespace

NDIS_STATUS QLReset(BOOLEAN* addressingReset, QLAdapter* a) {
    if (!a || a->blocked) return NDIS_STATUS_SUCCESS;
    if (a->cardState == kCardDisabled) {
        QLEnableCard(a);
        return NDIS_STATUS_SUCCESS;
    }
    if (a->kept.portType.value() != kPortTypeWithoutLink &&
        a->mediaState == NDIS_STATUS_MEDIA_CONNECT)
        QLIndicateMediaStatus(a, NDIS_STATUS_MEDIA_DISCONNECT);
    a->resetGuard = kResetGuard;
    QLEnableCard(a);
    a->resetTicks = 0;
    InterlockedExchange(&a->resetPending, 1);
    if (addressingReset) *addressingReset = TRUE;
    return NDIS_STATUS_PENDING;
}

void QLResetCompletion(QLAdapter* a) {
    if (!a || !a->resetPending) return;
    ++a->resetTicks;
    bool poll;
    if (a->mediaState == NDIS_STATUS_MEDIA_CONNECT) {
        poll = true;
    } else {
        poll = a->resetGuard == 0;
        --a->resetGuard;  // 8-bit: from 0 it wraps to 255
    }
    if (a->resetTicks >= kResetPollEveryRunFrom) poll = true;
    QLUpperEdge* upper = InstanceCoreToEdge(a);
    if (!poll || !upper || !upper->resetDone()) return;
    InterlockedExchange(&a->resetPending, 0);
    a->resetGuard = 0;
    a->resetTicks = 0;
    NdisMResetComplete(a->miniportHandle, NDIS_STATUS_SUCCESS, TRUE);
}
