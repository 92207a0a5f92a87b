/*
 * Turns a plan into one posix_spawn call. The argument and environment lists are built first as
 * strings, then as null-ended arrays of pointers into them, so the strings must stay as they are
 * until the call returns. File actions and attributes describe what the child does before it runs
 * the program; both are destroyed whether or not the start worked.
 */
#include "platform/win32/host_spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>

extern char** environ;

namespace win32 {

namespace {

// Keeps the '=' in the name: "PATH=/bin" gives "PATH=", which an entry for PATH2 does not equal.
// Without a '=', npos + 1 wraps to 0 and the result is empty.
std::string nameOf(const std::string& entry) {
    return entry.substr(0, entry.find('=') + 1);
}

}  // namespace

pid_t spawnProgram(const SpawnPlan& plan) {
    std::vector<std::string> argv{plan.path};
    argv.insert(argv.end(), plan.args.begin(), plan.args.end());
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string v(*e);
        bool replaced = false;
        for (const auto& x : plan.env) replaced = replaced || nameOf(v) == nameOf(x);
        if (!replaced) env.push_back(v);
    }
    env.insert(env.end(), plan.env.begin(), plan.env.end());
    std::vector<char*> argp, envp;
    for (auto& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    bool stdinGiven = false;
    for (const auto& [from, to] : plan.fds) stdinGiven = stdinGiven || to == 0;
    if (!stdinGiven) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    for (const auto& [from, to] : plan.fds) posix_spawn_file_actions_adddup2(&actions, from, to);
    // The directory changes before the program is run, so a relative plan.path is looked up from
    // there.
    if (!plan.directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, plan.directory.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // Handlers fall away at exec, but an ignored signal would stay ignored, so these four are put
    // back to their defaults.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, sig);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&blocked, sig);
    posix_spawnattr_setsigmask(&attr, plan.blockEndSignals ? &blocked : &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (plan.newSession) flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attr, flags);
    pid_t pid = -1;
    if (::posix_spawn(&pid, plan.path.c_str(), &actions, &attr, argp.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return pid;
}

}  // namespace win32
