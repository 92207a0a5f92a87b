// The renewal programs registered as in-process programs at the places the
// machine's edition keeps them, so that a TestMachine's starts of them
// reach its in-process network and driver.
#pragma once

#include <string>

#include "platform/win32/machine_env.h"

namespace machine {

void registerRenewalPrograms(win32::Edition edition);
void unregisterRenewalPrograms(win32::Edition edition);
// What the in-process runs printed, in order; take() empties it.
std::string takeRenewalOutput();

}  // namespace machine
