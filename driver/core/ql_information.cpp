// The core's information requests and PnP events. Of the queries only the
// private request is answered yet.
#include "adapter/shared/uil_codes.h"
#include "driver/core/core.h"
#include "driver/core/private_request.h"
#include "driver/core/ql_adapter.h"

using namespace kern;

NDIS_STATUS QLQueryInformation(QLAdapter* a, NDIS_OID oid, PVOID buffer, ULONG length,
                               ULONG* bytesWritten, ULONG* bytesNeeded) {
    if (bytesWritten) *bytesWritten = 0;
    if (bytesNeeded) *bytesNeeded = 0;
    // A removed adapter answers nothing, and its buffers stay untouched.
    if (a && a->surpriseRemoved) return NDIS_STATUS_NOT_ACCEPTED;
    if (oid == OID_UIL_REQUEST)
        return QLPrivateRequest(a, buffer, length, bytesWritten, bytesNeeded);
    return NDIS_STATUS_NOT_SUPPORTED;
}

NDIS_STATUS QLSetInformation(QLAdapter*, NDIS_OID, PVOID, ULONG, ULONG* bytesRead,
                             ULONG* bytesNeeded) {
    if (bytesRead) *bytesRead = 0;
    if (bytesNeeded) *bytesNeeded = 0;
    return NDIS_STATUS_NOT_SUPPORTED;
}

void QLPnPEvent(QLAdapter*, NDIS_DEVICE_PNP_EVENT, PVOID, ULONG) {}
