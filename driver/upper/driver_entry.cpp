// The driver's entry: which Windows it runs on, its registration with NDIS
// (5.1 where it is offered, else 5.0), and the driver-wide state.
#include "driver/core/build.h"
#include "driver/driver_globals.h"
#include "driver/instance_table.h"
#include "driver/upper/upper.h"

using namespace kern;

// Registers the miniport with NDIS and sets the driver-wide values the other handlers read.
// DriverEntry resets the instance table before it registers, because NDIS can call UNInitialize
// only after registration and that handler claims an entry and copies WrapperHandle. The minor
// version accepted here later decides how UNInitialize hooks up shutdown.
uint32_t OsLevel = kOsLevel98;
uint16_t RegisteredNdisVersion = kNdisVersion50;
uint32_t AdapterCount = 0;
NDIS_HANDLE WrapperHandle = nullptr;

namespace {

// Newest first, because the check also succeeds for every older WDM version: Windows 2000 fails
// 0x20 and passes 0x10, but would pass 0x05 too if that were asked earlier.
uint32_t osLevel() {
    if (IoIsWdmVersionAvailable(1, 0x20)) return kOsLevelXp;
    if (IoIsWdmVersionAvailable(1, 0x10)) return kOsLevel2000;
    if (IoIsWdmVersionAvailable(1, 0x05)) return kOsLevelMe;
    return kOsLevel98;
}

void fillHandlers(NDIS50_MINIPORT_CHARACTERISTICS& c) {
    c.InitializeHandler = UNInitialize;
    c.HaltHandler = UNHalt;
    c.QueryInformationHandler = UNQueryInformation;
    c.SetInformationHandler = UNSetInformation;
    c.ResetHandler = UNReset;
    c.SendHandler = UNSend;
    c.TransferDataHandler = UNTransferData;
}

// The 5.1 characteristics, falling back to the same characteristics as 5.0
// where 5.1 is refused; the accepted minor version, or -1.
int register51() {
    NDIS51_MINIPORT_CHARACTERISTICS c;
    c.MajorNdisVersion = 5;
    c.MinorNdisVersion = 1;
    fillHandlers(c);
    c.PnPEventNotifyHandler = UNPnPEventNotify;
    c.AdapterShutdownHandler = UNAdapterShutdown;
    if (NdisMRegisterMiniport(WrapperHandle, &c, sizeof c) == NDIS_STATUS_SUCCESS) return 1;
    c.MinorNdisVersion = 0;
    // The smaller size ends before the PnP and shutdown handlers set above, so NDIS gets only the
    // 5.0 part.
    if (NdisMRegisterMiniport(WrapperHandle, &c, sizeof(NDIS50_MINIPORT_CHARACTERISTICS)) ==
        NDIS_STATUS_SUCCESS)
        return 0;
    return -1;
}

int register50() {
    NDIS50_MINIPORT_CHARACTERISTICS c;
    c.MajorNdisVersion = 5;
    c.MinorNdisVersion = 0;
    fillHandlers(c);
    return NdisMRegisterMiniport(WrapperHandle, &c, sizeof c) == NDIS_STATUS_SUCCESS ? 0 : -1;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) NTSTATUS DriverEntry(
    DRIVER_OBJECT* driverObject, UNICODE_STRING* registryPath) {
    OsLevel = osLevel();
    AdapterCount = 0;
    InstanceReset();
    NdisMInitializeWrapper(&WrapperHandle, driverObject, registryPath, nullptr);
    if (!WrapperHandle) return STATUS_UNSUCCESSFUL;
    const int minor = kBuildNdis51 ? register51() : register50();
    if (minor < 0) {
        NdisTerminateWrapper(WrapperHandle, nullptr);
        WrapperHandle = nullptr;
        return STATUS_UNSUCCESSFUL;
    }
    // At 5.0 UNInitialize must register UNAdapterShutdown itself for each adapter.
    RegisteredNdisVersion = minor == 1 ? kNdisVersion51 : kNdisVersion50;
    return STATUS_SUCCESS;
}
