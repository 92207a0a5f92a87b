// tarnet-machine start: runs the machine's host in the background (its own
// session, its output in the machine's host log) and returns once it serves
// the tools, with what it said about the driver and each adapter.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "machine/host_commands.h"
#include "machine/machine_tool.h"
#include "platform/win32/folders.h"
#include "platform/win32/host_socket.h"
#include "platform/win32/host_spawn.h"
#include "platform/win32/machine_env.h"
#include "platform/win32/security.h"

namespace machine {

namespace {

namespace fs = std::filesystem;

// The descriptor the started host reports on.
constexpr int kChildReadyFd = 3;
// Boot with a silent adapter takes a few of its time-outs; far less than this.
constexpr auto kStartLimit = std::chrono::seconds(120);

struct Spawned {
    pid_t pid = -1;
    win32::host::Fd report;
    std::string error;
};

Spawned spawnHost(const fs::path& exe, const fs::path& log, const fs::path& machineDir,
                  const std::vector<std::string>& hostArgs) {
    Spawned s;
    win32::host::Fd logFd(
        ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!logFd) {
        s.error = "cannot open " + log.string();
        return s;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        s.error = "cannot make a pipe";
        return s;
    }
    win32::host::Fd readEnd(fds[0]), writeEnd(fds[1]);

    win32::SpawnPlan plan;
    plan.path = exe.string();
    plan.args = hostArgs;
    plan.env = {std::string(kReadyFdVariable) + "=" + std::to_string(kChildReadyFd),
                "TARNET_MACHINE=" + machineDir.string()};
    plan.fds = {{logFd.get(), 1}, {logFd.get(), 2}, {writeEnd.get(), kChildReadyFd}};
    plan.newSession = true;
    s.pid = win32::spawnProgram(plan);
    if (s.pid < 0) {
        s.error = "cannot run " + exe.string();
        return s;
    }
    s.report = std::move(readEnd);
    return s;
}

// The report's lines until the host closes its end or the limit passes.
std::vector<std::string> readReport(int fd) {
    std::vector<std::string> lines;
    std::string pending;
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, int(left.count()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        char buffer[512];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        pending.append(buffer, size_t(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            lines.push_back(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
    return lines;
}

}  // namespace

int startCommand(const ToolArgs& args, std::ostream& out, std::ostream& err) {
    HostChoices choices;
    if (auto problem = parseHostChoices(args, choices)) return usageError(err, *problem);
    if (!useExistingMachine(err)) return kExitFailed;
    const fs::path dir = win32::MachineEnv::current().dir();
    if (auto pid = win32::host::runningHostPid(dir))
        return failure(err,
                       "a host already runs for this machine (pid " + std::to_string(*pid) + ")");
    // What the host would refuse to run on is said here, before it is started.
    std::string problem;
    if (!currentHostConfig(choices, problem)) return failure(err, problem);
    const fs::path exe = win32::binDir() / "tarnet-machine";
    std::vector<std::string> hostArgs{"run"};
    if (choices.driverModule) hostArgs.insert(hostArgs.end(), {"--driver", *choices.driverModule});
    const fs::path log = dir / kHostLogFile;
    Spawned host = spawnHost(exe, log, dir, hostArgs);
    if (host.pid < 0) return failure(err, host.error);

    std::vector<std::string> lines = readReport(host.report.get());
    const std::string last = lines.empty() ? std::string() : lines.back();
    const bool ready = last == kReadyOk || last == kReadyFailed;
    if (ready) lines.pop_back();
    for (const auto& l : lines) out << l << '\n';
    if (!ready) ::kill(host.pid, SIGTERM);
    // The host is a child of this process until it ends: let it be reaped.
    std::thread([pid = host.pid] { ::waitpid(pid, nullptr, 0); }).detach();
    if (!ready) return failure(err, "the host did not start (its log: " + log.string() + ")");
    out << "the host runs as process " << host.pid << "; tarnet-machine stop halts it\n";
    // The machine has booted: a restart it was asked for has happened.
    win32::markMachineStarted();
    if (last == kReadyFailed)
        return failure(err,
                       "not everything started (the host runs on; its log: " + log.string() + ")");
    return kExitOk;
}

}  // namespace machine
