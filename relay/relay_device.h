// The relay's entry points as the virtual-device loader reaches them through
// its descriptor block QUKIV51_DDB.
#pragma once

#include "platform/kernel/vxd.h"

// The control procedure: message in eax, parameters in esi.
void RelayControl(kern::VxdRegs& regs);

// The services, in the order of their numbers (relay_interface.h).
void RelayGetVersion(kern::VxdRegs& regs);
void RelayRegister(kern::VxdRegs& regs);
void RelayDeregister(kern::VxdRegs& regs);

// The real-mode initialization of a static load.
void RelayRealModeInit(kern::VxdRegs& regs);
