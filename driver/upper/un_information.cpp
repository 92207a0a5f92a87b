// The upper edge's information requests. A query that may need the card
// (the private request among them) goes to the core through a work item,
// at passive level, and is completed from the deferred timer, the one place
// that talks to NDIS.
#include <new>

#include "driver/core/core.h"
#include "driver/instance_table.h"
#include "driver/upper/un_adapter.h"
#include "driver/upper/un_oids.h"
#include "driver/upper/upper.h"

using namespace kern;

namespace {

// One deferred request, from UNQueueRequest until its worker has run it.
struct DeferredRequest {
    NDIS_WORK_ITEM workItem;
    UNAdapter* adapter;
    NDIS_OID oid;
    PVOID buffer;
    ULONG length;
    // These point at the caller's variables, as buffer does at its data; they are used after the
    // handler has returned pending, so they must stay valid until the request is completed.
    ULONG* bytesDone;
    ULONG* bytesNeeded;
    uint8_t query;
};

// The record was built by placement new in NDIS memory, so its destructor is run by hand before
// the memory goes back.
void freeRecord(DeferredRequest* r) {
    r->~DeferredRequest();
    NdisFreeMemory(r, sizeof(DeferredRequest), 0);
}

}  // namespace

NDIS_STATUS UNQueryInformation(NDIS_HANDLE context, NDIS_OID oid, PVOID buffer, ULONG length,
                               ULONG* bytesWritten, ULONG* bytesNeeded) {
    if (bytesWritten) *bytesWritten = 0;
    if (bytesNeeded) *bytesNeeded = 0;
    auto* a = static_cast<UNAdapter*>(context);
    // An empty result means the request can't be answered here and has to go to the worker.
    if (const auto status = UNQueryAtOnce(a, oid, buffer, length, bytesWritten, bytesNeeded))
        return *status;
    return UNQueueRequest(a, oid, buffer, length, bytesWritten, bytesNeeded, true);
}

NDIS_STATUS UNSetInformation(NDIS_HANDLE context, NDIS_OID oid, PVOID buffer, ULONG length,
                             ULONG* bytesRead, ULONG* bytesNeeded) {
    if (bytesRead) *bytesRead = 0;
    if (bytesNeeded) *bytesNeeded = 0;
    auto* a = static_cast<UNAdapter*>(context);
    if (const auto status = UNSetAtOnce(a, oid, buffer, length, bytesRead, bytesNeeded))
        return *status;
    // Set before queueing, since the worker may run, and the request complete, before
    // UNQueueRequest returns.
    if (bytesRead) *bytesRead = length;
    return UNQueueRequest(a, oid, buffer, length, bytesRead, bytesNeeded, false);
}

NDIS_STATUS UNQueueRequest(UNAdapter* a, NDIS_OID oid, PVOID buffer, ULONG length, ULONG* bytesDone,
                           ULONG* bytesNeeded, bool query) {
    if (!a) return NDIS_STATUS_RESOURCES;
    void* memory = nullptr;
    if (NdisAllocateMemoryWithTag(&memory, sizeof(DeferredRequest), kUpperTag) !=
        NDIS_STATUS_SUCCESS)
        return NDIS_STATUS_RESOURCES;
    auto* r = new (memory) DeferredRequest{
        {}, a, oid, buffer, length, bytesDone, bytesNeeded, query ? uint8_t{1} : uint8_t{0}};
    // The work item lies inside the record, so the record has to live until the worker runs.
    NdisInitializeWorkItem(&r->workItem, UNRequestWorker, r);
    if (NdisScheduleWorkItem(&r->workItem) != NDIS_STATUS_SUCCESS) {
        // The worker will not run now, so the record is freed here and the failure goes back at
        // once instead of through the timer.
        freeRecord(r);
        return NDIS_STATUS_RESOURCES;
    }
    return NDIS_STATUS_PENDING;
}

void UNRequestWorker(NDIS_WORK_ITEM*, PVOID context) {
    auto* r = static_cast<DeferredRequest*>(context);
    UNAdapter* a = r->adapter;
    const bool query = r->query != 0;
    // Stays the result when the adapter has no core, so the request is still completed.
    NDIS_STATUS status = NDIS_STATUS_FAILURE;
    if (QLAdapter* core = InstanceUpperToCore(a)) {
        status = query ? QLQueryInformation(core, r->oid, r->buffer, r->length, r->bytesDone,
                                            r->bytesNeeded)
                       : QLSetInformation(core, r->oid, r->buffer, r->length, r->bytesDone,
                                          r->bytesNeeded);
    }
    // The record goes before the completion can let NDIS halt the adapter.
    freeRecord(r);
    if (query) {
        // The status is stored before its flag is raised, because the timer reads it as soon as it
        // sees the flag.
        a->queryStatus = status;
        InterlockedExchange(&a->queryDone, 1);
    } else {
        a->setStatus = status;
        InterlockedExchange(&a->setDone, 1);
    }
    UNRequestTimer(a);
}

void UNCompleteDeferredRequests(UNAdapter* a) {
    // Reading and clearing in one step completes a finished request once. The flag is down before
    // NDIS is told, so a new query started from the completion can raise it again without being
    // lost.
    if (InterlockedExchange(&a->queryDone, 0))
        NdisMQueryInformationComplete(a->miniportHandle, a->queryStatus);
    if (InterlockedExchange(&a->setDone, 0))
        NdisMSetInformationComplete(a->miniportHandle, a->setStatus);
}
