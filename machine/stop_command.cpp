// tarnet-machine stop: asks the machine's host to halt its adapters and its
// driver, prints what it did, and returns once the host has ended.
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "machine/host_commands.h"
#include "machine/machine_tool.h"
#include "machine/process_commands.h"
#include "platform/win32/host_protocol.h"
#include "platform/win32/host_socket.h"
#include "platform/win32/machine_env.h"

namespace machine {

namespace {

namespace host = win32::host;

// Halting waits for the driver's own time-outs; far less than this.
constexpr int kStopLimitMs = 120'000;
constexpr auto kExitLimit = std::chrono::seconds(10);

}  // namespace

std::optional<Stopped> stopMachine(std::ostream& out, std::ostream& err) {
    const int ended = endRunningProcesses(out);
    const auto dir = win32::MachineEnv::current().dir();
    auto fd = host::connectHost(dir);
    if (!fd) {
        if (auto pid = host::runningHostPid(dir)) {
            failure(err, "the host (process " + std::to_string(*pid) +
                             ") does not answer on its socket");
            return std::nullopt;
        }
        return ended ? Stopped::Programs : Stopped::Nothing;
    }
    host::Request request;
    request.op = host::Op::Stop;
    std::vector<uint8_t> body;
    if (!host::writeFrame(fd->get(), host::encodeRequest(request)) ||
        host::readFrame(fd->get(), body, kStopLimitMs) != host::ReadStatus::Frame) {
        failure(err, "the host did not answer the stop");
        return std::nullopt;
    }
    const auto reply = host::decodeReply(body);
    if (!reply || reply->op != host::Op::Stop) {
        failure(err, "the host answered the stop with nonsense");
        return std::nullopt;
    }
    out << reply->report;
    fd->reset();
    const auto deadline = std::chrono::steady_clock::now() + kExitLimit;
    while (host::runningHostPid(dir)) {
        if (std::chrono::steady_clock::now() > deadline) {
            failure(err, "the host has halted but not ended");
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    out << "the host has stopped\n";
    return Stopped::Host;
}

int stopCommand(const ToolArgs& args, std::ostream& out, std::ostream& err) {
    if (args.size() > 1) return usageError(err, "stop takes no arguments");
    // A host runs on whatever registry it read: stopping it needs none.
    if (!useExistingMachine(err, false)) return kExitFailed;
    const auto stopped = stopMachine(out, err);
    if (!stopped) return kExitFailed;
    if (*stopped == Stopped::Nothing) return failure(err, "no host runs for this machine");
    return kExitOk;
}

}  // namespace machine
