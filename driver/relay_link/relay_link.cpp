/*
 * Loads the relay device, checks its version and passes it the query function; each step signals
 * failure through the carry flag, and the first failure ends the registration. The context handle
 * given at registration is also what identifies the adapter when it deregisters.
 */
#include "driver/relay_link/relay_link.h"

#include "platform/kernel/vxd.h"

using namespace kern;

namespace {
// OsLevel codes from this one up are the NT family, which has no relay.
constexpr uint32_t kNtFamilyOsLevel = 0x31;
}  // namespace

bool relayLinkWanted(uint32_t loadVxD, uint32_t osLevel) {
    return loadVxD == 1 && osLevel < kNtFamilyOsLevel;
}

bool relayLinkRegister(RelayQueryFunction query, NDIS_HANDLE context) {
    if (VXDLDR_LoadDevice(kRelayFileName, VXDLDR_INIT_DEVICE).carry) return false;
    VxdRegs version;
    VxdCall(kRelayDeviceId, kRelayGetVersionService, version);
    // Checked before the function's address is handed over, so a relay of another version never
    // receives it.
    if (version.carry || version.eax != kRelayVersion) return false;
    VxdRegs registration;
    registration.eax = reinterpret_cast<VxdReg>(query);
    registration.ebx = reinterpret_cast<VxdReg>(context);
    VxdCall(kRelayDeviceId, kRelayRegisterService, registration);
    return !registration.carry;
}

void relayLinkDeregister(NDIS_HANDLE context) {
    VxdRegs deregistration;
    deregistration.ebx = reinterpret_cast<VxdReg>(context);
    VxdCall(kRelayDeviceId, kRelayDeregisterService, deregistration);
}
