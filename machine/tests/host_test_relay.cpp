// HOSTRLY.VXD: the relay of the host's test driver (host_test_driver.h), a
// virtual device that hands a tool's device-control request to the query
// function registered with it.
#include "adapter/shared/uil_codes.h"
#include "adapter/shared/uil_request.h"
#include "base/bytes.h"
#include "machine/tests/host_test_driver.h"
#include "platform/kernel/ndis.h"
#include "platform/kernel/vxd.h"

using namespace kern;

namespace {

using Query = NDIS_STATUS (*)(NDIS_HANDLE, NDIS_OID, PVOID, ULONG, ULONG*, ULONG*);

// The single registration: a null query means there is none, and gContext is the first argument
// handed to the query.
Query gQuery = nullptr;
VxdReg gContext = 0;

void fail(VxdRegs& r, uint32_t error) {
    r.eax = error;
    r.carry = true;
}

// The registration is tested before the request, so with nothing registered even a malformed
// request gets 100, not 50. Control messages other than device control succeed without any work.
void control(VxdRegs& r) {
    if (r.eax != W32_DEVICEIOCONTROL) {
        r.carry = false;
        return;
    }
    const auto* p = reinterpret_cast<const DIOCPARAMETERS*>(r.esi);
    // Answered ahead of the registration test, so a tool can open and close the device while no
    // driver is registered.
    if (p->dwIoControlCode == DIOC_OPEN || p->dwIoControlCode == DIOC_CLOSEHANDLE) {
        r.eax = 0;
        r.carry = false;
        return;
    }
    if (!gQuery) return fail(r, hosttest::kRelayNotRegistered);
    uint32_t oid = 0;
    // A null input becomes an empty span whatever its stated size, so load32 fails and the request
    // is refused.
    const std::span<const uint8_t> in(static_cast<const uint8_t*>(p->lpvInBuffer),
                                      p->lpvInBuffer ? p->cbInBuffer : 0);
    if (p->dwIoControlCode != 0x170002 || !bytes::load32(in, 0, oid) || oid != OID_UIL_REQUEST ||
        !p->lpvOutBuffer || p->cbOutBuffer < kUilDataOffset)
        return fail(r, hosttest::kRelayRefused);
    ULONG written = 0, needed = 0;
    const NDIS_STATUS s = gQuery(reinterpret_cast<NDIS_HANDLE>(gContext), oid, p->lpvOutBuffer,
                                 p->cbOutBuffer, &written, &needed);
    // Any status but success, a pending one included, reaches the tool as 31, and the byte count
    // is then left unwritten.
    if (s != NDIS_STATUS_SUCCESS) return fail(r, hosttest::kRelayQueryFailed);
    if (p->lpcbBytesReturned) *p->lpcbBytesReturned = written;
    r.eax = 0;
    r.carry = false;
}

void version(VxdRegs& r) {
    r.eax = 0x20000;
}

// A later registration replaces the earlier one, so with two adapters the last to start answers.
void registerQuery(VxdRegs& r) {
    gQuery = reinterpret_cast<Query>(r.eax);
    gContext = r.ebx;
    r.eax = 0x20000;
}

void deregisterQuery(VxdRegs& r) {
    // An adapter whose registration was replaced must not remove its successor's when it halts.
    if (r.ebx == gContext) {
        gQuery = nullptr;
        gContext = 0;
    }
}

// The position is the service number: the driver calls 1 to register and 2 to deregister, so the
// order is fixed. DDB_Service_Table_Size must match the count.
const VxdService kServices[] = {version, registerQuery, deregisterQuery};

VxD_Desc_Block makeDdb() {
    VxD_Desc_Block d;
    d.DDB_SDK_Version = 0x0400;
    d.DDB_Req_Device_Number = hosttest::kRelayDeviceId;
    d.DDB_Dev_Major_Version = 1;
    const char name[8] = {'H', 'O', 'S', 'T', 'R', 'L', 'Y', ' '};
    for (int i = 0; i < 8; ++i) d.DDB_Name[i] = name[i];
    d.DDB_Control_Proc = control;
    d.DDB_Service_Table_Ptr = kServices;
    d.DDB_Service_Table_Size = 3;
    return d;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const VxD_Desc_Block HOSTRLY_DDB = makeDdb();
