// The host process: the machine's Host on the real clock, serving the tools
// on the machine's socket until it is told to stop (a stop request on the
// socket, or SIGINT, SIGTERM or SIGHUP), then halting in order.
//
// It takes the socket (and with it the machine's host lock) before it
// boots, so that a second host fails at once and tools that connect while
// the adapters initialize wait for them.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "machine/host/host.h"

namespace machine {

struct HostProcess {
    std::filesystem::path machineDir;
    HostConfig config;
    // Each line of the report, as it is made.
    std::function<void(const std::string&)> say;
    // Once the adapters have started (or failed to) and the tools are served;
    // false when an adapter or the driver failed. Not called when the host
    // could not start at all.
    std::function<void(bool ok)> ready;
};

// Runs the host to its end: 0 after a clean stop, 1 when it could not serve.
int runHostProcess(const HostProcess& process);

}  // namespace machine
