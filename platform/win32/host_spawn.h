// Starts a program as a process of its own: its arguments, this process's
// environment with some entries replaced, its descriptors 0 to 2 (and more)
// taken from this process's, signals as a fresh process has them, and, on
// request, a session of its own so that it outlives its starter's terminal,
// and a working directory of its own.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace win32 {

struct SpawnPlan {
    std::string path;
    std::vector<std::string> args;  // after the program's own name
    std::vector<std::string> env;   // NAME=VALUE, replacing this process's NAME
    std::vector<std::pair<int, int>>
        fds;  // {this process's descriptor, the program's}; 0 is /dev/null unless given
    bool newSession = false;
    std::string directory;  // the program's working directory; this one's when empty
    // Signals the program starts with blocked, so that none comes before it
    // has set itself up for them (SIGTERM, SIGINT, SIGHUP, SIGCHLD).
    bool blockEndSignals = false;
};

// The process id, or -1 when it could not start.
pid_t spawnProgram(const SpawnPlan& plan);

}  // namespace win32
