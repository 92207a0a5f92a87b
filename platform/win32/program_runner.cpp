// tarnet-run TOKEN PROGRAM [ARGS...]: runs one built program of the machine
// for its starter (processes.h) and writes its end into the machine's
// process log, however the starter fares. Its exit code is the program's;
// a program ended by a signal gives 3. A request to end (SIGTERM, SIGINT,
// SIGHUP, as `tarnet-machine stop` sends) is passed on to the program.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/host_spawn.h"
#include "platform/win32/machine_env.h"
#include "platform/win32/process_log.h"
#include "platform/win32/program_entry.h"
#include "platform/win32/program_image.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs(
            "usage: tarnet-run TOKEN PROGRAM [ARGS...]\n"
            "Runs PROGRAM for the CreateProcess that started it and logs its end under TOKEN\n"
            "in the machine's processes.log; it is started by the machine, not by hand.\n",
            stderr);
        return win32::ERROR_INVALID_PARAMETER;
    }
    // Not enterMachineProgram: the runner logs no start of its own.
    if (!win32::loadMachineOrTell()) return win32::kExitNoMachine;
    sigset_t handled;
    sigemptyset(&handled);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&handled, s);
    sigprocmask(SIG_BLOCK, &handled, nullptr);

    win32::SpawnPlan plan;
    plan.path = argv[2];
    for (int i = 3; i < argc; ++i) plan.args.emplace_back(argv[i]);
    plan.env = {std::string(win32::kProcessIdVariable) + "=" + std::to_string(::getpid())};
    plan.fds = {{1, 1}, {2, 2}};
    const pid_t child = win32::spawnProgram(plan);
    uint32_t code = 3;
    if (child > 0) {
        for (;;) {
            int sig = 0;
            sigwait(&handled, &sig);
            if (sig != SIGCHLD) {
                ::kill(child, SIGTERM);
                continue;
            }
            int status = 0;
            const pid_t r = ::waitpid(child, &status, WNOHANG);
            if (r == child) {
                code = WIFEXITED(status) ? static_cast<uint32_t>(WEXITSTATUS(status)) : 3;
                break;
            }
        }
    } else {
        std::fprintf(stderr, "tarnet-run: cannot run %s\n", argv[2]);
    }
    const char* output = std::getenv("TARNET_RUN_OUTPUT");
    win32::logProcessEnd(argv[1], code, output ? output : "");
    return static_cast<int>(code);
}
