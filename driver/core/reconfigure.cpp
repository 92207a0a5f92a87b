// The replay of the kept configuration without touching the firmware.
#include "driver/core/core.h"
#include "driver/core/enable_lock.h"
#include "driver/core/ql_adapter.h"
#include "driver/cxf/cxf.h"

using namespace kern;

NDIS_STATUS QLReconfigure(QLAdapter* a) {
    if (!a || !a->ifb) return NDIS_STATUS_FAILURE;
    EnableGuard guard(*a);
    IFB& ifb = *a->ifb;
    // Radio off, a tool holding the adapter, or a disassociation that no
    // new SSID has lifted: the port stays off.
    if (a->kept.driverEnable.value() == 0 || a->blocked || a->disassociated) {
        kern::InterlockedExchange(&a->cardState, kCardDisabled);
        CXFDisablePort(ifb, 0);
        return NDIS_STATUS_SUCCESS;
    }
    CXFDisablePort(ifb, 0);
    bool ok = CXFInitialize(ifb, CXF_INIT_FULL) == CXF_SUCCESS;
    if (ok) {
        ifb.f.portMask = 0;  // so that the enable below reaches the card
        ok = QLApplyConfiguration(a) == NDIS_STATUS_SUCCESS;
    }
    if (ok) ok = CXFEnablePort(ifb, 0) == CXF_SUCCESS;
    kern::InterlockedExchange(&a->cardState, ok ? kCardEnabled : kCardDisabled);
    if (ok) return NDIS_STATUS_SUCCESS;
    // The port is off whatever NDIS was last told.
    QLQueueMediaStatus(a, NDIS_STATUS_MEDIA_DISCONNECT, true);
    return NDIS_STATUS_FAILURE;
}
