/*
 * Runs the fake drivers as an NDIS miniport. enterMiniport registers the handlers; initialize
 * attaches a driver and makes the adapter's context, query passes the private request to that
 * driver at once or through a work item, and halt undoes initialize. The handlers share one global
 * miniport and wrapper, so one miniport is served at a time and it must outlive its adapters.
 */
#include "adapter/tests/fake_miniport.h"

#include "adapter/shared/uil_codes.h"
#include "platform/tests/test_miniport_support.h"

using namespace kern;

namespace fakedriver {

namespace {

constexpr ULONG kTag = poolTag('F', 'K', 'M', 'P');

// The context NDIS hands back to the handlers. It has room for one pending request, so a second
// must not be put off before the first is completed.
struct Adapter {
    NDIS_HANDLE handle = nullptr;
    Driver* driver = nullptr;
    NDIS_WORK_ITEM work{};
    std::span<uint8_t> pending;
    ULONG* pendingWritten = nullptr;
};

Miniport* gMiniport = nullptr;
NDIS_HANDLE gWrapper = nullptr;
int gAdapters = 0;

NDIS_STATUS answer(Driver& driver, std::span<uint8_t> buffer, ULONG* written) {
    uint32_t count = 0;
    const uint32_t status = driver.query(buffer, count);
    *written = count;
    return status;
}

void answerLater(NDIS_WORK_ITEM*, PVOID context) {
    auto* a = static_cast<Adapter*>(context);
    // The answer is worked out before the completion call, as its argument, so buffer and byte
    // count are filled when NDIS learns of the end.
    NdisMQueryInformationComplete(a->handle, answer(*a->driver, a->pending, a->pendingWritten));
}

NDIS_STATUS initialize(NDIS_STATUS*, UINT* selected, NDIS_MEDIUM* media, UINT count,
                       NDIS_HANDLE handle, NDIS_HANDLE configContext) {
    NDIS_STATUS status = kerntest::selectMedium(selected, media, count);
    if (status != NDIS_STATUS_SUCCESS) return status;
    Driver* driver = gMiniport->attach(handle, configContext, status);
    if (!driver) return status;
    Adapter* a = kerntest::newAdapterContext<Adapter>(handle, kTag);
    if (!a) {
        NdisWriteErrorLogEntry(handle, NDIS_ERROR_CODE_OUT_OF_RESOURCES, 1, ULONG(1));
        // NDIS does not call halt for an adapter whose initialize failed, so the driver is given
        // back here.
        gMiniport->detach(driver);
        return NDIS_STATUS_RESOURCES;
    }
    a->driver = driver;
    ++gAdapters;
    return NDIS_STATUS_SUCCESS;
}

void halt(NDIS_HANDLE context) {
    auto* a = static_cast<Adapter*>(context);
    gMiniport->detach(a->driver);
    // The memory is freed as raw bytes, so the destructor has to be run by hand first, and after
    // the last use of the driver pointer.
    a->~Adapter();
    NdisFreeMemory(a, sizeof(Adapter), 0);
    if (--gAdapters == 0 && gMiniport->terminateAtLastHalt && gWrapper) {
        NdisTerminateWrapper(gWrapper, nullptr);
        // Cleared so that the wrapper cannot be ended twice.
        gWrapper = nullptr;
    }
}

NDIS_STATUS query(NDIS_HANDLE context, NDIS_OID oid, PVOID buffer, ULONG length, ULONG* written,
                  ULONG*) {
    if (oid != OID_UIL_REQUEST) return NDIS_STATUS_NOT_SUPPORTED;
    auto* a = static_cast<Adapter*>(context);
    std::span<uint8_t> b(static_cast<uint8_t*>(buffer), length);
    if (!gMiniport->pends(b)) return answer(*a->driver, b, written);
    // Buffer and count pointer are kept for the work item; they stay valid because NDIS leaves
    // them to the miniport until the query is completed.
    a->pending = b;
    a->pendingWritten = written;
    NdisInitializeWorkItem(&a->work, answerLater, a);
    return NdisScheduleWorkItem(&a->work) == NDIS_STATUS_SUCCESS ? NDIS_STATUS_PENDING
                                                                 : NDIS_STATUS_RESOURCES;
}

NDIS_STATUS set(NDIS_HANDLE, NDIS_OID, PVOID, ULONG, ULONG*, ULONG*) {
    return NDIS_STATUS_NOT_SUPPORTED;
}
NDIS_STATUS reset(BOOLEAN* addressing, NDIS_HANDLE) {
    *addressing = FALSE;
    return NDIS_STATUS_SUCCESS;
}
NDIS_STATUS send(NDIS_HANDLE, NDIS_PACKET*, UINT) {
    return NDIS_STATUS_SUCCESS;
}

}  // namespace

NTSTATUS enterMiniport(Miniport& miniport, DRIVER_OBJECT* object, UNICODE_STRING* registryPath) {
    // Set before registration, since the handlers reach the miniport only through this pointer.
    gMiniport = &miniport;
    gAdapters = 0;
    NdisMInitializeWrapper(&gWrapper, object, registryPath, nullptr);
    if (!gWrapper) return STATUS_UNSUCCESSFUL;
    NDIS51_MINIPORT_CHARACTERISTICS c =
        kerntest::characteristics(miniport.try51, {initialize, halt, query, set, reset, send});
    const NDIS_STATUS s =
        miniport.try51
            ? kerntest::registerMiniport(gWrapper, c)
            : NdisMRegisterMiniport(gWrapper, &c, sizeof(NDIS50_MINIPORT_CHARACTERISTICS));
    if (s != NDIS_STATUS_SUCCESS) {
        // A wrapper without a registered miniport must be ended before the driver's entry fails.
        NdisTerminateWrapper(gWrapper, nullptr);
        gWrapper = nullptr;
        return STATUS_UNSUCCESSFUL;
    }
    return STATUS_SUCCESS;
}

// Here the context is the Driver itself, not an Adapter, and the answer is always given at once.
NDIS_STATUS relayQuery(NDIS_HANDLE context, NDIS_OID oid, PVOID buffer, ULONG length,
                       ULONG* written, ULONG*) {
    if (oid != OID_UIL_REQUEST) return NDIS_STATUS_NOT_SUPPORTED;
    return answer(*static_cast<Driver*>(context), {static_cast<uint8_t*>(buffer), length}, written);
}

}  // namespace fakedriver
