// The upper edge's information requests: deferred requests complete from
// the timer. Object identifiers are not yet answered.
#include "driver/upper/un_adapter.h"
#include "driver/upper/upper.h"

using namespace kern;

NDIS_STATUS UNQueryInformation(NDIS_HANDLE, NDIS_OID, PVOID, ULONG, ULONG* bytesWritten,
                               ULONG* bytesNeeded) {
    if (bytesWritten) *bytesWritten = 0;
    if (bytesNeeded) *bytesNeeded = 0;
    return NDIS_STATUS_NOT_SUPPORTED;
}

NDIS_STATUS UNSetInformation(NDIS_HANDLE, NDIS_OID, PVOID, ULONG, ULONG* bytesRead,
                             ULONG* bytesNeeded) {
    if (bytesRead) *bytesRead = 0;
    if (bytesNeeded) *bytesNeeded = 0;
    return NDIS_STATUS_NOT_SUPPORTED;
}

void UNCompleteDeferredRequests(UNAdapter* a) {
    if (InterlockedExchange(&a->queryDone, 0))
        NdisMQueryInformationComplete(a->miniportHandle, a->queryStatus);
    if (InterlockedExchange(&a->setDone, 0))
        NdisMSetInformationComplete(a->miniportHandle, a->setStatus);
}
