// configapi-smoke [channel]: a program of the machine, as the system's tools
// are, that runs one session of the configuration API library with the
// machine's driver (configapi_session.h) and prints its lines; its exit code
// is the session's.
#include <cstdio>
#include <cstdlib>

#include "platform/win32/machine_env.h"
#include "tests/configapi_session.h"

int main(int argc, char** argv) {
    const uint32_t channel = argc > 1 ? uint32_t(std::strtoul(argv[1], nullptr, 0)) : 7;
    const crosstest::LibrarySession s =
        crosstest::runLibrarySession(win32::MachineEnv::current().settings().edition, channel);
    std::fputs(s.output.c_str(), stdout);
    return s.exit;
}
