// The miniport's halt handler. The order leaves nothing running on freed
// memory: the timer and the tools' requests stop first, then the transport
// (its tick, workers and transfers, until every packet has completed), then
// the instance entry is cleared, and only then are the core and the control
// block freed.
#include "driver/core/core.h"
#include "driver/driver_globals.h"
#include "driver/instance_table.h"
#include "driver/upper/deferred_timer.h"
#include "driver/upper/un_adapter.h"
#include "driver/upper/upper.h"
#include "driver/usb/device.h"

using namespace kern;

void UNHalt(NDIS_HANDLE context) {
    auto* a = static_cast<UNAdapter*>(context);
    const int index = a->instanceIndex;
    UNStopDeferredTimer(a);
    QLAdapter* core = InstanceUpperToCore(a);
    QLStopRequests(core);

    UNReturnReceived(a);
    if (a->usb) {
        USBDestroyDevice(a->usb);
        a->usb = nullptr;
    }
    InstanceClearUsb(index);
    InstanceClearIfb(index);
    InstanceClearCore(index);
    QLHalt(core);

    if (a->shutdownRegistered) NdisMDeregisterAdapterShutdownHandler(a->miniportHandle);
    NdisFreeSpinLock(&a->lock);
    if (AdapterCount == 0) NdisTerminateWrapper(a->wrapperHandle, nullptr);
    InstanceRelease(index);
    a->~UNAdapter();
    NdisFreeMemory(a, sizeof(UNAdapter), 0);
}
