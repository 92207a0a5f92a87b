// tarnet-machine power suspend|resume: the machine's sleep and wake as
// Windows went through them. A suspend tells the GUI programs first (the
// query, then the suspend) and then powers the adapters down through the
// started host; a resume powers them up first and then tells the programs
// (the automatic resume before the user's).
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/whole_file.h"
#include "machine/machine_tool.h"
#include "machine/programs/desktop_file.h"
#include "machine/tool_support.h"
#include "platform/win32/host_protocol.h"
#include "platform/win32/host_socket.h"
#include "platform/win32/machine_env.h"

namespace machine {

namespace {

namespace fs = std::filesystem;
namespace host = win32::host;

// A halt or an initialize waits for the driver's own time-outs; far less than this.
constexpr int kPowerLimitMs = 120'000;

// The power events to every GUI program of the machine; false when one did not take them.
bool tellDesktops(const std::vector<long>& pids, const std::string& events, const std::string& what,
                  std::ostream& out, std::ostream& err) {
    std::error_code ec;
    for (long pid : pids) {
        fs::remove(powerDoneFile(pid), ec);
        base::writeWholeFile(powerRequestFile(pid), events);
    }
    bool all = true;
    for (long pid : pids) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(powerDoneFile(pid)) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!fs::remove(powerDoneFile(pid), ec)) {
            err << "tarnet-machine: process " << pid << " did not take the power events\n";
            all = false;
            continue;
        }
        out << pid << ": " << what << '\n';
    }
    return all;
}

// The adapters' power through the started host; a machine without one has
// none running (its GUI programs alone take the events).
bool tellHost(bool sleep, std::ostream& out, std::ostream& err) {
    const fs::path dir = win32::MachineEnv::current().dir();
    auto fd = host::connectHost(dir);
    if (!fd) {
        if (auto pid = host::runningHostPid(dir)) {
            err << "tarnet-machine: the host (process " << *pid
                << ") does not answer on its socket\n";
            return false;
        }
        return true;
    }
    host::Request request;
    request.op = host::Op::Power;
    request.sleep = sleep;
    std::vector<uint8_t> body;
    if (!host::writeFrame(fd->get(), host::encodeRequest(request)) ||
        host::readFrame(fd->get(), body, kPowerLimitMs) != host::ReadStatus::Frame) {
        err << "tarnet-machine: the host did not answer the power request\n";
        return false;
    }
    const auto reply = host::decodeReply(body);
    if (!reply || reply->op != host::Op::Power || reply->error) {
        err << "tarnet-machine: the host refused the power request\n";
        return false;
    }
    out << reply->report;
    return true;
}

}  // namespace

int powerCommand(const ToolArgs& args, std::ostream& out, std::ostream& err) {
    const bool suspend = args.size() == 2 && args[1] == "suspend";
    if (!suspend && !(args.size() == 2 && args[1] == "resume"))
        return usageError(err, "power needs suspend or resume");
    if (!useExistingMachine(err)) return kExitFailed;
    const auto pids = runningDesktops(err);
    if (!pids) return kExitFailed;
    bool ok = true;
    if (suspend) {
        ok = tellDesktops(*pids, "0\n4\n", args[1], out, err);
        ok = tellHost(true, out, err) && ok;
    } else {
        ok = tellHost(false, out, err);
        ok = tellDesktops(*pids, "18\n7\n", args[1], out, err) && ok;
    }
    return ok ? kExitOk : kExitFailed;
}

}  // namespace machine
