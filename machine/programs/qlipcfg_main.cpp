// qlipcfg.exe as a built program of the machine.
#include <iostream>

#include "machine/programs/renewal.h"

int main(int argc, char** argv) {
    return machine::runRenewalProgram(machine::RenewalProgram::Qlipcfg,
                                      win32::MachineEnv::current().settings().edition,
                                      {argv + 1, argv + argc}, std::cout);
}
