/*
 * Starts a program with its standard output and error joined in one pipe and gathers what it
 * prints. The constructor spawns it and keeps the read end; waiting for a text and finishing both
 * read through the same step into one buffer, so what either has read stays in the final result. A
 * program still running when its object goes is killed and reaped.
 */
#include "tests/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/win32/host_spawn.h"

namespace crosstest {

RunningProgram::RunningProgram(const std::string& path, const std::vector<std::string>& args,
                               const std::vector<std::string>& env) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    win32::SpawnPlan plan{path, args, env, {{fds[1], 1}, {fds[1], 2}}, false, {}};
    pid_ = win32::spawnProgram(plan);
    ::close(fds[1]);
    fd_ = fds[0];
}

RunningProgram::~RunningProgram() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) ::close(fd_);
}

bool RunningProgram::readSome(int limitMs) {
    pollfd p{fd_, POLLIN, 0};
    const int n = ::poll(&p, 1, limitMs);
    // An interrupted poll counts as progress, so the caller tries again; a timeout or another
    // error ends its reading.
    if (n <= 0) return n < 0 && errno == EINTR;
    char buffer[4096];
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got <= 0) return false;
    output_.append(buffer, size_t(got));
    return true;
}

bool RunningProgram::waitFor(const std::string& text, int limitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (output_.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The time left is worked out afresh for each read, so output that trickles in can't
        // stretch the limit.
        if (left.count() <= 0 || !readSome(int(left.count())))
            return output_.find(text) != std::string::npos;
    }
    return true;
}

void RunningProgram::signal(int sig) {
    if (pid_ > 0) ::kill(pid_, sig);
}

ProgramRun RunningProgram::finish() {
    ProgramRun r;
    while (fd_ >= 0 && readSome(60000)) {
    }
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status))
        r.exit = WEXITSTATUS(status);
    // Once reaped, the number may go to another process; clearing it keeps the destructor from
    // killing that one.
    pid_ = -1;
    r.output = output_;
    return r;
}

ProgramRun runProgram(const std::string& path, const std::vector<std::string>& args,
                      const std::vector<std::string>& env) {
    return RunningProgram(path, args, env).finish();
}

}  // namespace crosstest
