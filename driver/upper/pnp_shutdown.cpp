// PnP events and system shutdown as NDIS delivers them to the upper edge.
#include "driver/core/core.h"
#include "driver/instance_table.h"
#include "driver/upper/un_adapter.h"
#include "driver/upper/upper.h"
#include "driver/usb/device.h"

using namespace kern;

void UNPnPEventNotify(NDIS_HANDLE context, NDIS_DEVICE_PNP_EVENT event, PVOID buffer,
                      ULONG length) {
    if (QLAdapter* core = InstanceUpperToCore(static_cast<UNAdapter*>(context)))
        QLPnPEvent(core, event, buffer, length);
}

void UNAdapterShutdown(PVOID context) {
    auto* a = static_cast<UNAdapter*>(context);
    if (QLAdapter* core = InstanceUpperToCore(a)) QLShutdown(core);
    if (a->usb) USBSuspend(a->usb);
}
