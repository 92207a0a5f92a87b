#include "tests/access_kernel_drivers.h"

#include <new>
#include <span>

#include "adapter/shared/uil_codes.h"

using namespace kern;

namespace accesstest {

TestDriver* gUilMiniportDriver = nullptr;

namespace {

constexpr ULONG kTag = poolTag('A', 'U', 'M', 'P');

struct Adapter {
    NDIS_HANDLE handle = nullptr;
    NDIS_WORK_ITEM work{};
    void* memory = nullptr;
    uint8_t* buffer = nullptr;
    ULONG length = 0;
    ULONG* written = nullptr;
};

NDIS_HANDLE gWrapper = nullptr;

void serveLater(NDIS_WORK_ITEM*, PVOID context) {
    auto* a = static_cast<Adapter*>(context);
    uint32_t written = 0;
    const uint32_t status = gUilMiniportDriver->query(std::span<uint8_t>(a->buffer, a->length), written);
    *a->written = written;
    NdisMQueryInformationComplete(a->handle, status == 0 ? NDIS_STATUS_SUCCESS : NDIS_STATUS_INVALID_LENGTH);
}

NDIS_STATUS initialize(NDIS_STATUS*, UINT* selected, NDIS_MEDIUM* media, UINT count, NDIS_HANDLE handle,
                       NDIS_HANDLE) {
    UINT i = 0;
    while (i < count && media[i] != NdisMedium802_3) ++i;
    if (i == count) return NDIS_STATUS_UNSUPPORTED_MEDIA;
    *selected = i;
    void* memory = nullptr;
    if (NdisAllocateMemoryWithTag(&memory, sizeof(Adapter), kTag) != NDIS_STATUS_SUCCESS)
        return NDIS_STATUS_RESOURCES;
    auto* a = new (memory) Adapter();
    a->handle = handle;
    a->memory = memory;
    NdisMSetAttributesEx(handle, a, 0, NDIS_ATTRIBUTE_IGNORE_PACKET_TIMEOUT | NDIS_ATTRIBUTE_IGNORE_REQUEST_TIMEOUT,
                         NdisInterfaceInternal);
    return NDIS_STATUS_SUCCESS;
}

void halt(NDIS_HANDLE context) {
    auto* a = static_cast<Adapter*>(context);
    void* memory = a->memory;
    a->~Adapter();
    NdisFreeMemory(memory, sizeof(Adapter), 0);
}

NDIS_STATUS query(NDIS_HANDLE context, NDIS_OID oid, PVOID buffer, ULONG length, ULONG* written, ULONG*) {
    if (oid != OID_UIL_REQUEST) return NDIS_STATUS_NOT_SUPPORTED;
    auto* a = static_cast<Adapter*>(context);
    a->buffer = static_cast<uint8_t*>(buffer);
    a->length = length;
    a->written = written;
    NdisInitializeWorkItem(&a->work, serveLater, a);
    if (NdisScheduleWorkItem(&a->work) != NDIS_STATUS_SUCCESS) return NDIS_STATUS_RESOURCES;
    return NDIS_STATUS_PENDING;
}

NDIS_STATUS set(NDIS_HANDLE, NDIS_OID, PVOID, ULONG, ULONG*, ULONG*) { return NDIS_STATUS_NOT_SUPPORTED; }
NDIS_STATUS reset(BOOLEAN*, NDIS_HANDLE) { return NDIS_STATUS_SUCCESS; }
NDIS_STATUS send(NDIS_HANDLE, NDIS_PACKET*, UINT) { return NDIS_STATUS_SUCCESS; }

}  // namespace

NTSTATUS UilMiniportEntry(DRIVER_OBJECT* object, UNICODE_STRING* registryPath) {
    NdisMInitializeWrapper(&gWrapper, object, registryPath, nullptr);
    if (!gWrapper) return STATUS_UNSUCCESSFUL;
    NDIS50_MINIPORT_CHARACTERISTICS c;
    c.MajorNdisVersion = 5;
    c.MinorNdisVersion = 0;
    c.InitializeHandler = initialize;
    c.HaltHandler = halt;
    c.QueryInformationHandler = query;
    c.SetInformationHandler = set;
    c.ResetHandler = reset;
    c.SendHandler = send;
    if (NdisMRegisterMiniport(gWrapper, &c, sizeof c) != NDIS_STATUS_SUCCESS) {
        NdisTerminateWrapper(gWrapper, nullptr);
        return STATUS_UNSUCCESSFUL;
    }
    return STATUS_SUCCESS;
}

}  // namespace accesstest

namespace accesstest {

NDIS_STATUS uilRelayQuery(NDIS_HANDLE context, NDIS_OID oid, PVOID buffer, ULONG length, ULONG* written,
                          ULONG*) {
    if (oid != OID_UIL_REQUEST) return NDIS_STATUS_NOT_SUPPORTED;
    uint32_t count = 0;
    const uint32_t status =
        static_cast<TestDriver*>(context)->query(std::span<uint8_t>(static_cast<uint8_t*>(buffer), length), count);
    *written = count;
    return status == 0 ? NDIS_STATUS_SUCCESS : NDIS_STATUS_INVALID_LENGTH;
}

}  // namespace accesstest
