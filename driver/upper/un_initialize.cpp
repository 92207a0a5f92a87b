// The miniport's initialize handler: the USB values of the driver key, the
// upper edge's record and instance entry, the USB device, then the core.
#include <new>
#include <string>

#include "driver/core/build.h"
#include "driver/core/config_read.h"
#include "driver/core/core.h"
#include "driver/core/error_log.h"
#include "driver/driver_globals.h"
#include "driver/instance_table.h"
#include "driver/trace/trace.h"
#include "driver/upper/deferred_timer.h"
#include "driver/upper/un_adapter.h"
#include "driver/upper/upper.h"
#include "driver/upper/usb_values.h"
#include "driver/usb/device.h"

using namespace kern;

namespace {

// Brings one adapter up in steps, each failure undoing just what exists by then: freeUpper for the
// record alone, unwind once an instance entry is held as well. Most failures are also written to
// the error log through logUpper with a line tag that tells them apart. Timer requests made along
// the way are only counted, and the last step serves them once the timer exists.
void logUpper(NDIS_HANDLE miniport, NDIS_ERROR_CODE code, ULONG first, ULONG line) {
    logError(miniport, code, {first, kUpperSourceTag, line});
}

void freeUpper(UNAdapter* a) {
    NdisFreeSpinLock(&a->lock);
    a->~UNAdapter();
    NdisFreeMemory(a, sizeof(UNAdapter), 0);
}

// Undoes a failed initialization after the instance entry was claimed.
void unwind(UNAdapter* a) {
    // Null when USBCreateDevice failed; then there is only the entry and the record to undo.
    if (a->usb) {
        USBDestroyDevice(a->usb);
        a->usb = nullptr;
        InstanceClearUsb(a->instanceIndex);
    }
    InstanceRelease(a->instanceIndex);
    freeUpper(a);
}

}  // namespace

NDIS_STATUS UNInitialize(NDIS_STATUS* openErrorStatus, UINT* selectedMediumIndex,
                         NDIS_MEDIUM* mediumArray, UINT mediumArraySize, NDIS_HANDLE miniport,
                         NDIS_HANDLE configurationContext) {
    NDIS_STATUS status = NDIS_STATUS_FAILURE;
    NDIS_HANDLE config = nullptr;
    NdisOpenConfiguration(&status, &config, configurationContext);
    if (status != NDIS_STATUS_SUCCESS) {
        logUpper(miniport, kErrorUnsupportedConfiguration, ULONG(status), kLineUpperConfiguration);
        return NDIS_STATUS_FAILURE;
    }
    const ConfigRead environment = readConfigValue(config, u"Environment", NdisParameterInteger);
    // A missing or unreadable value ends initialization. The read can be not ok while its status
    // says success, so that case is turned into a failure and NDIS is not told that the adapter
    // started.
    if (!environment.ok()) {
        NdisCloseConfiguration(config);
        return environment.status != NDIS_STATUS_SUCCESS ? environment.status : NDIS_STATUS_FAILURE;
    }
    const UsbSettings usb = readUsbSettings(
        [config](std::u16string_view name) {
            return readConfigInteger(config, std::u16string(name).c_str());
        },
        kBuildNdis51);
    // Both reads are done, so no later failure path has to close the handle.
    NdisCloseConfiguration(config);

    void* memory = nullptr;
    status = NdisAllocateMemoryWithTag(&memory, sizeof(UNAdapter), kUpperTag);
    if (status != NDIS_STATUS_SUCCESS) {
        logUpper(miniport, kErrorOutOfResources, ULONG(status), kLineUpperAllocation);
        return NDIS_STATUS_FAILURE;
    }
    auto* a = new (memory) UNAdapter();
    a->upperLayers.bind(a);
    // Set before the device and the core exist, since either may ask for a timer that is not
    // initialized until near the end.
    a->initializationCount = 1;
    a->wrapperHandle = WrapperHandle;
    NdisAllocateSpinLock(&a->lock);

    const int index = InstanceClaim(WrapperHandle, miniport, a, &a->upperLayers);
    if (index < 0) {
        logUpper(miniport, kErrorOutOfResources, 0, kLineInstanceTableFull);
        // No entry was claimed, so unwind, which releases one, would be wrong here.
        freeUpper(a);
        return NDIS_STATUS_FAILURE;
    }
    a->instanceIndex = index;
    a->miniportHandle = miniport;
    // The entry's index is the lowest number no running adapter has, so two
    // adapters never share a trace file.
    a->instanceNumber = static_cast<uint16_t>(index);

    NdisMGetDeviceProperty(miniport, &a->physicalDevice, &a->functionalDevice, &a->nextDevice,
                           nullptr, nullptr);
    // Needed before any send: with the zero from allocation, messageForFrame would refuse every
    // frame.
    a->pendingSendLimit = kPendingSendLimit;
    MessageListInit(&a->received);

    a->usb = USBCreateDevice(&a->upperLayers, a->physicalDevice, a->nextDevice, a->instanceNumber,
                             usb.transportFlags, usb.retireTimeout, usb.readCacheSeconds);
    if (!a->usb) {
        logUpper(miniport, kErrorOutOfResources, 0, kLineUsbDevice);
        unwind(a);
        return NDIS_STATUS_FAILURE;
    }
    InstanceSetUsb(a->usb, a);

    status = QLInitialize(openErrorStatus, selectedMediumIndex, mediumArray, mediumArraySize,
                          miniport, configurationContext);
    // The core's own status is handed back to NDIS, while the upper edge's earlier failures mostly
    // become a plain failure.
    if (status != NDIS_STATUS_SUCCESS) {
        unwind(a);
        return status;
    }

    // From here NDIS passes this record as the context of the handlers.
    NdisMSetAttributesEx(
        miniport, a, 0,
        NDIS_ATTRIBUTE_IGNORE_PACKET_TIMEOUT | NDIS_ATTRIBUTE_IGNORE_REQUEST_TIMEOUT,
        NdisInterfaceInternal);
    // A 5.1 registration already carries the shutdown handler. The flag tells UNHalt to deregister
    // it.
    if (RegisteredNdisVersion < kNdisVersion51) {
        NdisMRegisterAdapterShutdownHandler(miniport, a, UNAdapterShutdown);
        a->shutdownRegistered = true;
    }
    NdisMInitializeTimer(&a->deferredTimer, miniport, UNDeferredTimer, a);

    // The adapter counts as present before timer requests stop being merely counted, so a timer
    // run armed from then on finds it initialized. Both follow the timer's own initialization.
    InterlockedExchange(&a->initialized, 1);
    InterlockedExchange(&a->initializationCount, 0);
    if (usb.tracing) TraceSetSwitch(true);
    // What asked for the timer while the adapter was starting is served now.
    UNServeCountedRequests(a);
    return NDIS_STATUS_SUCCESS;
}
