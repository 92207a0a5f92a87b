// The control procedure: initialization, and the Win32 device-control
// message through which the tools' DeviceIoControl reaches the driver.
#include <algorithm>
#include <span>

#include "adapter/shared/uil_codes.h"
#include "adapter/shared/uil_request.h"
#include "base/bytes.h"
#include "relay/relay_device.h"
#include "relay/relay_registration.h"

using namespace kern;

namespace {

uint32_t errorOfRefusal(NDIS_STATUS status) {
    return status == NDIS_STATUS_INVALID_LENGTH || status == NDIS_STATUS_BUFFER_TOO_SHORT
               ? kRelayRefusedLength
               : kRelayRefused;
}

// One private request through the registered function; 0 or the failure.
uint32_t relayQuery(const RelayCall& call, const DIOCPARAMETERS& p, uint32_t& returned) {
    if (p.dwIoControlCode != kUilDeviceControlCode) return kRelayBadRequest;
    // Only the private request reaches the driver: other identifiers have
    // effects of their own that no tool asks for through the relay.
    uint32_t oid = 0;
    const std::span<const uint8_t> in(static_cast<const uint8_t*>(p.lpvInBuffer),
                                      p.lpvInBuffer ? p.cbInBuffer : 0);
    if (!bytes::load32(in, 0, oid) || oid != OID_UIL_REQUEST) return kRelayBadRequest;
    // The driver writes the request's head before it looks any further.
    if (!p.lpvOutBuffer || p.cbOutBuffer < kUilDataOffset) return kRelayBadRequest;
    ULONG written = 0;
    ULONG needed = 0;  // the tools have no way to learn it
    const NDIS_STATUS status =
        call.query(call.context, oid, p.lpvOutBuffer, p.cbOutBuffer, &written, &needed);
    if (status != NDIS_STATUS_SUCCESS) return errorOfRefusal(status);
    returned = std::min<uint32_t>(written, p.cbOutBuffer);
    return 0;
}

uint32_t relayDeviceControl(DIOCPARAMETERS* p) {
    if (!p) return kRelayBadRequest;
    uint32_t returned = 0;
    uint32_t result = 0;
    // A tool opens and closes the relay whether or not a driver registered,
    // so that it can keep the relay open across an adapter's restart.
    if (p->dwIoControlCode != DIOC_OPEN && p->dwIoControlCode != DIOC_CLOSEHANDLE) {
        RelayCall call;
        if (!relayBeginCall(call)) {
            result = kRelayNotRegistered;
        } else {
            result = relayQuery(call, *p, returned);
            relayEndCall(call);
        }
    }
    if (p->lpcbBytesReturned) *p->lpcbBytesReturned = returned;
    return result;
}

}  // namespace

void RelayControl(VxdRegs& regs) {
    switch (regs.eax) {
        case Sys_Dynamic_Device_Init:
        case Device_Init:
            relayInitialize();
            break;
        case W32_DEVICEIOCONTROL: {
            const uint32_t result = relayDeviceControl(reinterpret_cast<DIOCPARAMETERS*>(regs.esi));
            regs.eax = result;
            regs.carry = result != 0;
            return;
        }
        default:
            break;
    }
    regs.carry = false;
}
