/*
 * Implements a miniport that records its calls and misbehaves on request. TestDriverEntry
 * registers the handlers; initialize then creates one Adapter per instance, which NDIS hands back
 * as context to later handlers until halt. Knobs and records live in the TestMiniport behind
 * gMiniport, shared by all adapters, so counters there reveal overlaps across the whole driver.
 * Slow answers are finished from work items, and receives are indicated from a timer. gMiniport
 * must point at a live object before TestDriverEntry runs and for as long as a handler may run.
 */
#include "platform/tests/kernel_test_miniport.h"

#include <cstring>

#include "platform/tests/test_miniport_support.h"

using namespace kern;

namespace kerntest {

// A global because DriverEntry and several handlers receive no argument that could lead to the
// test's object. The test owns the object.
TestMiniport* gMiniport = nullptr;

namespace {

// Context of one adapter. The timer and work items are embedded, so this memory must outlive
// whatever is still set or queued in them.
struct Adapter {
    NDIS_HANDLE handle;
    NDIS_MINIPORT_TIMER timer;
    NDIS_WORK_ITEM work;
    NDIS_WORK_ITEM resetWork;
    // Where the pended query's answer goes. One pair is enough because NDIS keeps a single request
    // outstanding; a second pended query would overwrite it.
    void* pendingBuffer = nullptr;
    ULONG* pendingWritten = nullptr;
};

NDIS_HANDLE gWrapper = nullptr;

// Logs a handler call and checks its IRQL. The flag is only ever raised here, so one call at a
// wrong level stays visible to the end of the test.
void note(const std::string& what, KIRQL expected) {
    gMiniport->calls.push_back(what);
    if (KeGetCurrentIrql() != expected) gMiniport->handlerAtWrongLevel = true;
}

// Counts the caller in and keeps the highest count seen. The caller has to decrement inInitHalt
// when it leaves.
void enterInitHalt() {
    gMiniport->maxInitHalt = std::max(gMiniport->maxInitHalt, ++gMiniport->inInitHalt);
}

void waitMs(unsigned ms) {
    if (!ms) return;
    // Negative times are relative and in units of 100 ns, so 300 ms becomes -3,000,000. The delay
    // sleeps, so callers must be at passive level.
    LARGE_INTEGER t{-LONGLONG(ms) * 10000};
    KeDelayExecutionThread(KernelMode, FALSE, &t);
}

// Indicates the test's frame, then a media connect status. A frame shorter than the 14 byte header
// is skipped, but the status still goes out.
void timerFunction(PVOID, PVOID context, PVOID, PVOID) {
    auto* a = static_cast<Adapter*>(context);
    gMiniport->calls.push_back("timer");
    const std::vector<uint8_t>& f = gMiniport->frame;
    if (f.size() >= 14) {
        // The frame's start serves both as the receive context and as the header. transferData
        // gets that context back and finds the data from it. The lookahead equals the full data
        // size.
        NdisMEthIndicateReceive(
            a->handle, const_cast<uint8_t*>(f.data()), const_cast<uint8_t*>(f.data()), 14,
            const_cast<uint8_t*>(f.data()) + 14, UINT(f.size() - 14), UINT(f.size() - 14));
        NdisMEthIndicateReceiveComplete(a->handle);
    }
    NdisMIndicateStatus(a->handle, NDIS_STATUS_MEDIA_CONNECT, nullptr, 0);
    NdisMIndicateStatusComplete(a->handle);
}

// Finishes the query that was pended for OID_TEST_PENDING, 100 ms later. Query has already checked
// that the buffer holds the 4 bytes written here.
void pendingWork(NDIS_WORK_ITEM*, PVOID context) {
    auto* a = static_cast<Adapter*>(context);
    if (KeGetCurrentIrql() != PASSIVE_LEVEL) gMiniport->handlerAtWrongLevel = true;
    waitMs(100);
    std::memcpy(a->pendingBuffer, "DONE", 4);
    *a->pendingWritten = 4;
    // Counted out before completing, because completion permits NDIS to issue the next request,
    // which would otherwise be counted as a second outstanding one.
    --gMiniport->outstanding;
    NdisMQueryInformationComplete(a->handle, NDIS_STATUS_SUCCESS);
}

void resetWork(NDIS_WORK_ITEM*, PVOID context) {
    auto* a = static_cast<Adapter*>(context);
    waitMs(50);
    // TRUE asks NDIS to send the addressing settings, such as the packet filter, again.
    NdisMResetComplete(a->handle, NDIS_STATUS_SUCCESS, TRUE);
}

NDIS_STATUS initialize(NDIS_STATUS* openError, UINT* selected, NDIS_MEDIUM* media, UINT count,
                       NDIS_HANDLE handle, NDIS_HANDLE configContext) {
    note("initialize", PASSIVE_LEVEL);
    enterInitHalt();
    // Counts this call out on every return path, including the early failures below.
    struct Leave {
        ~Leave() { --gMiniport->inInitHalt; }
    } leave;
    waitMs(gMiniport->initWaitMs);
    NDIS_HANDLE config;
    NDIS_STATUS s = openInitialize(selected, media, count, configContext, &config);
    if (s != NDIS_STATUS_SUCCESS) return s;
    s = readInteger(config, u"Environment", gMiniport->environment);
    if (s != NDIS_STATUS_SUCCESS) {
        // Each way out has to close the configuration, or the handle would stay open after a
        // failed initialize.
        NdisCloseConfiguration(config);
        return s;
    }
    // The result is ignored on purpose of being optional: a missing HexValue doesn't fail the
    // start, unlike Environment.
    readInteger(config, u"HexValue", gMiniport->hexValue, NdisParameterHexInteger);
    NDIS_STRING keyword;
    NDIS_CONFIGURATION_PARAMETER* p;
    NdisInitUnicodeString(&keyword, u"OwnName");
    NdisReadConfiguration(&s, &p, config, &keyword, NdisParameterString);
    if (s == NDIS_STATUS_SUCCESS) {
        gMiniport->nameType = p->ParameterType;
        const auto* b = reinterpret_cast<const uint8_t*>(p->ParameterData.StringData.Buffer);
        // Length counts bytes, not characters, so the raw encoding is recorded as it was handed
        // out.
        gMiniport->nameBytes.assign(b, b + p->ParameterData.StringData.Length);
    }
    void* address;
    UINT length;
    NdisReadNetworkAddress(&s, &address, &length, config);
    if (s == NDIS_STATUS_SUCCESS)
        gMiniport->networkAddress.assign(static_cast<uint8_t*>(address),
                                         static_cast<uint8_t*>(address) + length);
    NdisCloseConfiguration(config);

    // The configuration is already closed, so a failed allocation has nothing left to undo but the
    // log entry to write.
    Adapter* a = kerntest::newAdapterContext<Adapter>(handle, kTestTag);
    if (!a) {
        NdisWriteErrorLogEntry(handle, NDIS_ERROR_CODE_OUT_OF_RESOURCES, 3, ULONG(0), ULONG(0x554E),
                               ULONG(401));
        return NDIS_STATUS_RESOURCES;
    }
    NdisMInitializeTimer(&a->timer, handle, timerFunction, a);
    if (gMiniport->registerShutdown)
        NdisMRegisterAdapterShutdownHandler(handle, a, [](PVOID) { ++gMiniport->shutdowns; });
    return NDIS_STATUS_SUCCESS;
}

void halt(NDIS_HANDLE context) {
    note("halt", PASSIVE_LEVEL);
    enterInitHalt();
    waitMs(gMiniport->haltWaitMs);
    auto* a = static_cast<Adapter*>(context);
    // With the knob off, the timer stays set past halt, which lets a test see how NDIS reports it.
    if (gMiniport->cancelTimerAtHalt) {
        BOOLEAN cancelled;
        NdisMCancelTimer(&a->timer, &cancelled);
    }
    if (gMiniport->registerShutdown) NdisMDeregisterAdapterShutdownHandler(a->handle);
    const bool keepTimer = !gMiniport->cancelTimerAtHalt;
    --gMiniport->inInitHalt;
    // A timer that is still set lives inside the context, so the context is kept in that case
    // rather than freed under it.
    if (!keepTimer) NdisFreeMemory(a, sizeof(Adapter), 0);
}

NDIS_STATUS query(NDIS_HANDLE context, NDIS_OID oid, PVOID buffer, ULONG length, ULONG* written,
                  ULONG* needed) {
    note("query", DISPATCH_LEVEL);
    auto* a = static_cast<Adapter*>(context);
    // Raised on entry and lowered before each synchronous return. A pended query stays counted
    // until pendingWork lowers it.
    gMiniport->maxOutstanding = std::max(gMiniport->maxOutstanding, ++gMiniport->outstanding);
    if (oid == OID_TEST_PENDING) {
        if (length < 4) {
            --gMiniport->outstanding;
            *needed = 4;
            return NDIS_STATUS_INVALID_LENGTH;
        }
        a->pendingBuffer = buffer;
        a->pendingWritten = written;
        NdisInitializeWorkItem(&a->work, pendingWork, a);
        // If the work item can't be queued nobody would complete the request later, so it is
        // failed now instead of pended.
        if (NdisScheduleWorkItem(&a->work) != NDIS_STATUS_SUCCESS) {
            --gMiniport->outstanding;
            return NDIS_STATUS_RESOURCES;
        }
        return NDIS_STATUS_PENDING;
    }
    --gMiniport->outstanding;
    // Success on these OIDs is how the miniport claims power management. With the knob off they
    // fall through to NDIS_STATUS_NOT_SUPPORTED.
    if (gMiniport->powerManagement && (oid == OID_PNP_CAPABILITIES || oid == OID_PNP_QUERY_POWER)) {
        *written = 0;
        return NDIS_STATUS_SUCCESS;
    }
    if (oid == OID_GEN_MEDIA_CONNECT_STATUS && length >= 4) {
        const ULONG v = NdisMediaStateConnected;
        std::memcpy(buffer, &v, 4);
        *written = 4;
        return NDIS_STATUS_SUCCESS;
    }
    return NDIS_STATUS_NOT_SUPPORTED;
}

NDIS_STATUS set(NDIS_HANDLE, NDIS_OID oid, PVOID buffer, ULONG length, ULONG* read, ULONG* needed) {
    note("set", DISPATCH_LEVEL);
    if (oid == OID_GEN_CURRENT_PACKET_FILTER || oid == OID_GEN_CURRENT_LOOKAHEAD) {
        if (length != 4) {
            *needed = 4;
            return NDIS_STATUS_INVALID_LENGTH;
        }
        // The lookahead size is accepted but not recorded; both OIDs share the 4 byte length rule.
        if (oid == OID_GEN_CURRENT_PACKET_FILTER) std::memcpy(&gMiniport->packetFilter, buffer, 4);
        *read = 4;
        return NDIS_STATUS_SUCCESS;
    }
    if (oid == OID_802_3_MULTICAST_LIST) {
        *read = length;
        return NDIS_STATUS_SUCCESS;
    }
    if (gMiniport->powerManagement && oid == OID_PNP_SET_POWER && length == 4) {
        // Makes room for the new state and copies into it, so the buffer need not be aligned for a
        // ULONG.
        gMiniport->powerStates.push_back(0);
        std::memcpy(&gMiniport->powerStates.back(), buffer, 4);
        *read = 4;
        return NDIS_STATUS_SUCCESS;
    }
    return NDIS_STATUS_NOT_SUPPORTED;
}

NDIS_STATUS reset(BOOLEAN* addressing, NDIS_HANDLE context) {
    note("reset", DISPATCH_LEVEL);
    auto* a = static_cast<Adapter*>(context);
    *addressing = TRUE;
    NdisInitializeWorkItem(&a->resetWork, resetWork, a);
    // Pends while resetWork sleeps 50 ms and completes the reset. If queuing fails, no completion
    // would follow, so the reset fails at once.
    return NdisScheduleWorkItem(&a->resetWork) == NDIS_STATUS_SUCCESS ? NDIS_STATUS_PENDING
                                                                      : NDIS_STATUS_RESOURCES;
}

NDIS_STATUS send(NDIS_HANDLE, PNDIS_PACKET packet, UINT) {
    note("send", DISPATCH_LEVEL);
    const int n = int(gMiniport->calls.size());
    (void)n;
    static int sends = 0;
    ++sends;
    // Compares against accepted sends: with a knob of 2, the first send sees 0 + 1 and passes, the
    // second sees 1 + 1 and is refused. Zeroing the knob lets the retry through.
    if (gMiniport->resourcesForSend > 0 &&
        int(gMiniport->sent.size()) + 1 == gMiniport->resourcesForSend) {
        gMiniport->resourcesForSend = 0;
        return NDIS_STATUS_RESOURCES;
    }
    UINT total;
    PNDIS_BUFFER b;
    NdisQueryPacket(packet, nullptr, nullptr, &b, &total);
    std::vector<uint8_t> bytes;
    // Gathers the buffer chain into one frame, so a header split as 6 + 7 + 47 bytes is recorded
    // as 60 contiguous bytes.
    while (b) {
        PVOID va;
        UINT len;
        NdisQueryBufferSafe(b, &va, &len, NormalPagePriority);
        // A null address means the buffer couldn't be mapped. The packet is refused before
        // anything is recorded in sent.
        if (!va) return NDIS_STATUS_RESOURCES;
        bytes.insert(bytes.end(), static_cast<uint8_t*>(va), static_cast<uint8_t*>(va) + len);
        NdisGetNextBuffer(b, &b);
    }
    if (bytes.size() != total) return NDIS_STATUS_FAILURE;
    gMiniport->sent.push_back(std::move(bytes));
    return NDIS_STATUS_SUCCESS;
}

// Copies part of the current frame into the packet's buffers, called back from within the receive
// indication. The frame must hold at least the 14 byte header, which timerFunction has checked.
NDIS_STATUS transferData(PNDIS_PACKET packet, UINT* transferred, NDIS_HANDLE,
                         NDIS_HANDLE receiveContext, UINT offset, UINT count) {
    note("transfer", DISPATCH_LEVEL);
    const auto* header = static_cast<const uint8_t*>(receiveContext);
    const size_t dataSize = gMiniport->frame.size() - 14;
    *transferred = 0;
    if (offset > dataSize) return NDIS_STATUS_FAILURE;
    // Trims a request that runs past the end: with 40 data bytes, offset 30 and count 20 it
    // becomes 10.
    count = UINT(std::min<size_t>(count, dataSize - offset));
    const uint8_t* src = header + 14 + offset;
    for (PNDIS_BUFFER b = packet->Head; b && *transferred < count; b = b->Next) {
        PVOID va;
        UINT len;
        NdisQueryBufferSafe(b, &va, &len, NormalPagePriority);
        if (!va) return NDIS_STATUS_RESOURCES;
        const UINT n = std::min(len, count - *transferred);
        std::memcpy(va, src + *transferred, n);
        *transferred += n;
    }
    // Falls short when the buffers together are smaller than the trimmed count; what did fit has
    // been copied and reported.
    return *transferred == count ? NDIS_STATUS_SUCCESS : NDIS_STATUS_RESOURCES;
}

void pnp(NDIS_HANDLE, NDIS_DEVICE_PNP_EVENT event, PVOID buffer, ULONG length) {
    note("pnp", PASSIVE_LEVEL);
    gMiniport->pnpEvents.push_back(ULONG(event));
    // Only a profile change carries a value to record; the other events are noted by their code
    // alone.
    if (event == NdisDevicePnPEventPowerProfileChanged && buffer && length >= 4) {
        ULONG v;
        std::memcpy(&v, buffer, 4);
        gMiniport->powerProfiles.push_back(v);
    }
}

void shutdown(PVOID) {
    note("shutdown", PASSIVE_LEVEL);
    // The handler registered in initialize raises the same counter, so a test counts shutdowns
    // without regard to the route.
    ++gMiniport->shutdowns;
}

}  // namespace

NTSTATUS TestDriverEntry(DRIVER_OBJECT* object, UNICODE_STRING* registryPath) {
    NdisMInitializeWrapper(&gWrapper, object, registryPath, nullptr);
    if (!gWrapper) return STATUS_UNSUCCESSFUL;
    NDIS51_MINIPORT_CHARACTERISTICS c =
        kerntest::characteristics(gMiniport->try51, {initialize, halt, query, set, reset, send});
    // Filled in whichever version is tried first, so it is up to NDIS to ignore what a 5.0
    // registration doesn't cover.
    c.TransferDataHandler = transferData;
    c.PnPEventNotifyHandler = pnp;
    c.AdapterShutdownHandler = shutdown;
    // Appends the status of each attempt to registrations, which is how tests see a refused 5.1
    // followed by 5.0.
    const NDIS_STATUS s = registerMiniport(gWrapper, c, &gMiniport->registrations);
    if (s != NDIS_STATUS_SUCCESS) {
        // A driver that fails after NdisMInitializeWrapper has to release the wrapper itself.
        NdisTerminateWrapper(gWrapper, nullptr);
        return STATUS_UNSUCCESSFUL;
    }
    return STATUS_SUCCESS;
}

// Takes the context that initialize registered, not the NDIS handle. Even with 0 ms the frame
// arrives from the timer, so the scheduler must run before it shows.
void TestIndicateFrame(NDIS_HANDLE adapterContext, unsigned ms) {
    NdisMSetTimer(&static_cast<Adapter*>(adapterContext)->timer, ms);
}

}  // namespace kerntest
