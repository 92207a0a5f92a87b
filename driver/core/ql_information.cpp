// The core's information requests and PnP events: not yet answered.
#include "driver/core/core.h"
#include "driver/core/ql_adapter.h"

using namespace kern;

NDIS_STATUS QLQueryInformation(QLAdapter*, NDIS_OID, PVOID, ULONG, ULONG* bytesWritten,
                               ULONG* bytesNeeded) {
    if (bytesWritten) *bytesWritten = 0;
    if (bytesNeeded) *bytesNeeded = 0;
    return NDIS_STATUS_NOT_SUPPORTED;
}

NDIS_STATUS QLSetInformation(QLAdapter*, NDIS_OID, PVOID, ULONG, ULONG* bytesRead,
                             ULONG* bytesNeeded) {
    if (bytesRead) *bytesRead = 0;
    if (bytesNeeded) *bytesNeeded = 0;
    return NDIS_STATUS_NOT_SUPPORTED;
}

void QLPnPEvent(QLAdapter*, NDIS_DEVICE_PNP_EVENT, PVOID, ULONG) {}
