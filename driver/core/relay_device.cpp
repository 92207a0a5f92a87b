// The 98/ME request relay: the tools' requests reach the adapter that
// registered last through its query function.
#include "driver/core/core.h"
#include "driver/core/ql_adapter.h"
#include "driver/relay_link/relay_link.h"

using namespace kern;

namespace {

NDIS_STATUS relayQuery(NDIS_HANDLE context, NDIS_OID oid, PVOID buffer, ULONG length,
                       ULONG* bytesWritten, ULONG* bytesNeeded) {
    return QLQueryInformation(static_cast<QLAdapter*>(context), oid, buffer, length, bytesWritten,
                              bytesNeeded);
}

}  // namespace

void QLLoadRelayDevice(QLAdapter* a) {
    if (!a) return;
    InterlockedExchange(&a->relayRegistered, 0);
    // Marked before the registration, which may serve a tool at once.
    InterlockedExchange(&a->relayRegistered, 1);
    if (!relayLinkRegister(relayQuery, a)) InterlockedExchange(&a->relayRegistered, 0);
}
