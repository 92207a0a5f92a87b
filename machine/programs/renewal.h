// The machine's IP renewal programs, as the editions had them:
//   ipconfig.exe   NT family: /release [adapter], /renew [adapter], /all
//                  98 and ME: /release_all, /renew_all, /all
//   qlipcfg.exe    95 (the product's installation): /release, /renew
//   qlipcfg2.exe   95 with Windows Sockets 2: /release_all, /renew_all
// Each acts on the interfaces with DHCP through IP Helper (a release takes
// 0.5 s, a renewal 2 s), prints a line for each, and exits 0, or 1 when it
// failed on every interface it tried (none with DHCP, not connected, an
// answer of IP Helper's) or was given an unknown switch (after its usage).
//
// The entries take the arguments without the program's name, so that the
// same code runs as a built program and in-process in a TestMachine.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/machine_env.h"

namespace machine {

enum class RenewalProgram { Ipconfig, Qlipcfg, Qlipcfg2 };

int runRenewalProgram(RenewalProgram program, win32::Edition edition,
                      const std::vector<std::string>& args, std::ostream& out);

// Their file names.
std::string_view renewalFileName(RenewalProgram program);

}  // namespace machine
