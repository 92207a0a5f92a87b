// The core's information requests: the private request, and the standard
// requests by group.
#include "adapter/shared/uil_codes.h"
#include "driver/core/core.h"
#include "driver/core/info_buffer.h"
#include "driver/core/information.h"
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
    if (!a) return NDIS_STATUS_FAILURE;
    InfoBuffer info(buffer, length, bytesWritten, bytesNeeded);
    return QLQueryStandard(*a, oid, info);
}

NDIS_STATUS QLSetInformation(QLAdapter* a, NDIS_OID oid, PVOID buffer, ULONG length,
                             ULONG* bytesRead, ULONG* bytesNeeded) {
    InfoBuffer info(buffer, length, bytesRead, bytesNeeded);
    if (!a) return NDIS_STATUS_FAILURE;
    if (a->surpriseRemoved) return NDIS_STATUS_NOT_ACCEPTED;
    return QLSetStandard(*a, oid, info);
}
