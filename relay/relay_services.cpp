// The services other virtual devices and the driver call by number, and the
// real-mode initialization.
#include "relay/relay_device.h"
#include "relay/relay_registration.h"
#include "relay/relay_texts.h"

using namespace kern;

void RelayGetVersion(VxdRegs& regs) {
    regs.eax = kRelayVersion;
    regs.carry = false;
}

void RelayRegister(VxdRegs& regs) {
    // A null function would be called by the next tool's request.
    if (!relayRegister(reinterpret_cast<RelayQueryFunction>(regs.eax),
                       reinterpret_cast<NDIS_HANDLE>(regs.ebx))) {
        regs.carry = true;
        return;
    }
    regs.eax = kRelayVersion;
    regs.carry = false;
}

void RelayDeregister(VxdRegs& regs) {
    relayDeregister(reinterpret_cast<NDIS_HANDLE>(regs.ebx));
    regs.carry = false;
}

void RelayRealModeInit(VxdRegs& regs) {
    VxdRealModePrint(kRelayRealModeInitText);
    regs.eax = Device_Load_Ok;
    regs.ebx = 0;  // no exclusion table
    regs.esi = 0;  // no instance data
    regs.edx = 0;  // no reference data for the protected-mode part
    regs.carry = false;
}
