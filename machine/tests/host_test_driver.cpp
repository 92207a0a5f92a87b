// HOSTTEST.SYS: the host's test driver (host_test_driver.h).
#include <cstring>
#include <new>
#include <span>

#include "base/bytes.h"
#include "adapter/shared/uil_codes.h"
#include "adapter/shared/uil_request.h"
#include "platform/kernel/ndis.h"
#include "platform/kernel/vxd.h"
#include "machine/tests/host_test_driver.h"
#include "platform/tests/test_miniport_support.h"

using namespace kern;

namespace {

constexpr ULONG kTag = poolTag('H', 'T', 'S', 'T');

struct Adapter {
    NDIS_HANDLE handle = nullptr;
    ULONG tag = hosttest::kDefaultTag;
    bool relay = false;
    NDIS_WORK_ITEM work;
    std::span<uint8_t> pending;
    ULONG* pendingWritten = nullptr;
};

NDIS_HANDLE gWrapper = nullptr;
int gAdapters = 0;

NDIS_STATUS answer(Adapter& a, std::span<uint8_t> buffer, ULONG* written, ULONG* needed) {
    const auto request = readUilRequest(buffer);
    if (!request) {
        *needed = kUilDataOffset;
        return NDIS_STATUS_INVALID_LENGTH;
    }
    if (request->function == hosttest::kTestRefuse) {
        bytes::store16(buffer, kUilStatusOffset, UIL_ERR_LEN);
        return NDIS_STATUS_INVALID_DATA;
    }
    const size_t total = kUilWrittenBase + 2 * size_t(request->length);
    if (total > buffer.size()) {
        *needed = ULONG(total);
        return NDIS_STATUS_INVALID_LENGTH;
    }
    for (size_t i = kUilDataOffset; i < total; ++i) buffer[i] = uint8_t(~buffer[i]);
    bytes::store32(buffer, kUilHandleOffset, a.tag);
    bytes::store16(buffer, kUilStatusOffset, UIL_SUCCESS);
    *written = ULONG(total);
    return NDIS_STATUS_SUCCESS;
}

void pendedAnswer(NDIS_WORK_ITEM*, PVOID context) {
    auto* a = static_cast<Adapter*>(context);
    ULONG needed = 0;
    const NDIS_STATUS s = answer(*a, a->pending, a->pendingWritten, &needed);
    NdisMQueryInformationComplete(a->handle, s);
}

NDIS_STATUS query(NDIS_HANDLE context, NDIS_OID oid, PVOID buffer, ULONG length, ULONG* written, ULONG* needed) {
    auto* a = static_cast<Adapter*>(context);
    if (oid != OID_UIL_REQUEST) return NDIS_STATUS_NOT_SUPPORTED;
    std::span<uint8_t> b(static_cast<uint8_t*>(buffer), length);
    uint16_t function = 0;
    if (bytes::load16(b, kUilFunctionOffset, function) && function == hosttest::kTestPend) {
        a->pending = b;
        a->pendingWritten = written;
        NdisInitializeWorkItem(&a->work, pendedAnswer, a);
        return NdisScheduleWorkItem(&a->work) == NDIS_STATUS_SUCCESS ? NDIS_STATUS_PENDING : NDIS_STATUS_RESOURCES;
    }
    return answer(*a, b, written, needed);
}

// What the relay calls, on the tool's thread.
NDIS_STATUS relayQuery(NDIS_HANDLE context, NDIS_OID oid, PVOID buffer, ULONG length, ULONG* written,
                       ULONG* needed) {
    if (oid != OID_UIL_REQUEST) return NDIS_STATUS_NOT_SUPPORTED;
    return answer(*static_cast<Adapter*>(context), {static_cast<uint8_t*>(buffer), length}, written, needed);
}

NDIS_STATUS initialize(NDIS_STATUS*, UINT* selected, NDIS_MEDIUM* media, UINT count, NDIS_HANDLE handle,
                       NDIS_HANDLE configContext) {
    NDIS_HANDLE config;
    const NDIS_STATUS s = kerntest::openInitialize(selected, media, count, configContext, &config);
    if (s != NDIS_STATUS_SUCCESS) return s;
    ULONG environment = 0, tag = hosttest::kDefaultTag, loadVxd = 0;
    const bool hasEnvironment = kerntest::readInteger(config, u"Environment", environment) == NDIS_STATUS_SUCCESS;
    kerntest::readInteger(config, u"TestTag", tag);
    kerntest::readInteger(config, u"LoadVxD", loadVxd);
    NdisCloseConfiguration(config);
    if (!hasEnvironment) return NDIS_STATUS_FAILURE;

    void* memory = nullptr;
    if (NdisAllocateMemoryWithTag(&memory, sizeof(Adapter), kTag) != NDIS_STATUS_SUCCESS) {
        NdisWriteErrorLogEntry(handle, NDIS_ERROR_CODE_OUT_OF_RESOURCES, 1, ULONG(1));
        return NDIS_STATUS_RESOURCES;
    }
    auto* a = new (memory) Adapter();
    a->handle = handle;
    a->tag = tag;
    NdisMSetAttributesEx(handle, a, 0, NDIS_ATTRIBUTE_IGNORE_PACKET_TIMEOUT | NDIS_ATTRIBUTE_IGNORE_REQUEST_TIMEOUT,
                         NdisInterfaceInternal);
    if (loadVxd == 1) {
        VxdRegs loaded = VXDLDR_LoadDevice(hosttest::kRelayFile, VXDLDR_INIT_DEVICE);
        if (!loaded.carry) {
            VxdRegs r;
            r.eax = reinterpret_cast<VxdReg>(&relayQuery);
            r.ebx = reinterpret_cast<VxdReg>(a);
            VxdCall(hosttest::kRelayDeviceId, 1, r);
            a->relay = !r.carry;
        }
    }
    ++gAdapters;
    return NDIS_STATUS_SUCCESS;
}

void halt(NDIS_HANDLE context) {
    auto* a = static_cast<Adapter*>(context);
    if (a->relay) {
        VxdRegs r;
        r.ebx = reinterpret_cast<VxdReg>(a);
        VxdCall(hosttest::kRelayDeviceId, 2, r);
    }
    a->~Adapter();
    NdisFreeMemory(a, sizeof(Adapter), 0);
    if (--gAdapters == 0 && gWrapper) {
        NdisTerminateWrapper(gWrapper, nullptr);
        gWrapper = nullptr;
    }
}

NDIS_STATUS set(NDIS_HANDLE, NDIS_OID, PVOID, ULONG, ULONG*, ULONG*) { return NDIS_STATUS_NOT_SUPPORTED; }
NDIS_STATUS reset(BOOLEAN* addressing, NDIS_HANDLE) {
    *addressing = FALSE;
    return NDIS_STATUS_SUCCESS;
}
NDIS_STATUS send(NDIS_HANDLE, PNDIS_PACKET, UINT) { return NDIS_STATUS_SUCCESS; }

}  // namespace

extern "C" __attribute__((visibility("default"))) NTSTATUS DriverEntry(DRIVER_OBJECT* object,
                                                                        UNICODE_STRING* registryPath) {
    gAdapters = 0;
    NdisMInitializeWrapper(&gWrapper, object, registryPath, nullptr);
    if (!gWrapper) return STATUS_UNSUCCESSFUL;
    NDIS51_MINIPORT_CHARACTERISTICS c;
    c.MajorNdisVersion = 5;
    c.MinorNdisVersion = 1;
    c.InitializeHandler = initialize;
    c.HaltHandler = halt;
    c.QueryInformationHandler = query;
    c.SetInformationHandler = set;
    c.ResetHandler = reset;
    c.SendHandler = send;
    if (kerntest::registerMiniport(gWrapper, c) != NDIS_STATUS_SUCCESS) {
        NdisTerminateWrapper(gWrapper, nullptr);
        gWrapper = nullptr;
        return STATUS_UNSUCCESSFUL;
    }
    return STATUS_SUCCESS;
}
