// The NDIS reset: the handler hands the work to a passive-level work item,
// which re-enables the card; a reset the core leaves pending completes from
// the core tick once the link is back.
#include <new>

#include "driver/core/core.h"
#include "driver/instance_table.h"
#include "driver/upper/un_adapter.h"
#include "driver/upper/upper.h"

using namespace kern;

namespace {
constexpr uint8_t kResetPollsToComplete = 3;
}  // namespace

NDIS_STATUS UNReset(BOOLEAN* addressingReset, NDIS_HANDLE context) {
    auto* a = static_cast<UNAdapter*>(context);
    if (addressingReset) *addressingReset = TRUE;
    void* memory = nullptr;
    if (NdisAllocateMemoryWithTag(&memory, sizeof(NDIS_WORK_ITEM), kUpperTag) !=
        NDIS_STATUS_SUCCESS)
        return NDIS_STATUS_RESOURCES;
    auto* item = new (memory) NDIS_WORK_ITEM();
    NdisInitializeWorkItem(item, UNResetWorker, a);
    if (NdisScheduleWorkItem(item) != NDIS_STATUS_SUCCESS) {
        NdisFreeMemory(memory, sizeof(NDIS_WORK_ITEM), 0);
        return NDIS_STATUS_RESOURCES;
    }
    return NDIS_STATUS_PENDING;
}

void UNResetWorker(NDIS_WORK_ITEM* item, PVOID context) {
    auto* a = static_cast<UNAdapter*>(context);
    InterlockedExchange(&a->resetInProgress, 0);
    BOOLEAN addressing = TRUE;
    const NDIS_STATUS status = QLReset(&addressing, InstanceUpperToCore(a));
    if (status == NDIS_STATUS_PENDING) {
        InterlockedExchange(&a->resetInProgress, 1);
    } else {
        // Nothing of the adapter is touched once NDIS has the completion.
        NdisMResetComplete(a->miniportHandle, NDIS_STATUS_SUCCESS, TRUE);
    }
    NdisFreeMemory(item, sizeof(NDIS_WORK_ITEM), 0);
}

bool UNResetDone(UNAdapter* a) {
    if (!a || !a->resetInProgress) return false;
    if (++a->resetPolls < kResetPollsToComplete) return false;
    a->resetPolls = 0;
    InterlockedExchange(&a->resetInProgress, 0);
    return true;
}
