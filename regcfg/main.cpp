// QCKIV52 and QCKIV51B: the console configuration utility, built once per
// variant from the same sources.
#include <iostream>
#include <string>
#include <vector>

#include "regcfg/console_utility.h"

#if REGCFG_VARIANT == 2
#define REGCFG_BUILD regcfg::QCKIV51B
#else
#define REGCFG_BUILD regcfg::QCKIV52
#endif

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    const regcfg::ExitCode code = regcfg::runConsoleUtility(REGCFG_BUILD, args, std::cout);
    std::cout.flush();
    // The process keeps what its exit status can carry; the in-process
    // entry hands out the whole code.
    return static_cast<int>(code);
}
