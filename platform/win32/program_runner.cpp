// tarnet-run TOKEN PROGRAM [ARGS...]: runs one built program of the machine
// for its starter (processes.h) and writes its end into the machine's
// process log, however the starter fares. Its exit code is the program's;
// a program ended by a signal gives 3. A request to end (SIGTERM, SIGINT,
// SIGHUP, as `tarnet-machine stop` sends) is passed on to the program.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/host_spawn.h"
#include "platform/win32/process_log.h"

int main(int argc, char** argv) {
    if (argc < 3) return 87;
    sigset_t handled;
    sigemptyset(&handled);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&handled, s);
    sigprocmask(SIG_BLOCK, &handled, nullptr);

    win32::SpawnPlan plan;
    plan.path = argv[2];
    for (int i = 3; i < argc; ++i) plan.args.emplace_back(argv[i]);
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
    }
    const char* output = std::getenv("TARNET_RUN_OUTPUT");
    win32::logProcessEnd(argv[1], code, output ? output : "");
    return static_cast<int>(code);
}
