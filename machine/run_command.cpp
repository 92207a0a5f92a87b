// tarnet-machine run: the machine's host in the foreground, reporting on the
// console; or, started by tarnet-machine start, in the background reporting
// to the descriptor it was given.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "machine/host/host_process.h"
#include "machine/host_commands.h"
#include "machine/machine_tool.h"
#include "platform/win32/machine_env.h"

namespace machine {

namespace {

// The descriptor a starter waits on, taken out of the environment so that
// nothing the host starts inherits it.
int takeReadyFd() {
    const char* text = std::getenv(kReadyFdVariable);
    if (!text) return -1;
    char* end = nullptr;
    const long fd = std::strtol(text, &end, 10);
    ::unsetenv(kReadyFdVariable);
    return end != text && *end == '\0' && fd > 2 && fd < 1024 ? int(fd) : -1;
}

void writeLine(int fd, const std::string& line) {
    const std::string text = line + "\n";
    for (size_t at = 0; at < text.size();) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n <= 0) return;
        at += size_t(n);
    }
}

}  // namespace

int runCommand(const ToolArgs& args, std::ostream& out, std::ostream& err) {
    HostChoices choices;
    if (auto problem = parseHostChoices(args, choices)) return usageError(err, *problem);
    if (!useExistingMachine(err)) return kExitFailed;
    std::string error;
    auto config = currentHostConfig(choices, error);
    if (!config) return failure(err, error);

    HostProcess p;
    p.machineDir = win32::MachineEnv::current().dir();
    p.config = std::move(*config);
    int readyFd = takeReadyFd();
    if (readyFd >= 0) {
        // Until it is ready the report goes to the starter, then to the log.
        p.say = [&](const std::string& line) {
            if (readyFd >= 0) writeLine(readyFd, line);
            out << line << std::endl;
        };
        p.ready = [&](bool ok) {
            writeLine(readyFd, ok ? kReadyOk : kReadyFailed);
            ::close(readyFd);
            readyFd = -1;
        };
    } else {
        p.say = [&](const std::string& line) { out << line << std::endl; };
        p.ready = [&](bool) { out << "stop with Ctrl-C or tarnet-machine stop" << std::endl; };
    }
    const int code = runHostProcess(p);
    if (readyFd >= 0) ::close(readyFd);
    return code == 0 ? kExitOk : kExitFailed;
}

}  // namespace machine
