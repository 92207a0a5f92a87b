// tarnet-machine demo: makes an XP machine (replacing an earlier demo
// machine) whose air changes over time, starts its host, shows what a tool
// reads of the adapter through the access library, runs the status monitor
// and prints each tip of its tray icon, and stops the host again.
#include "machine/demo_command.h"

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "machine/adapter_readout.h"
#include "machine/create_machine.h"
#include "machine/edition_layout.h"
#include "machine/machine_tool.h"
#include "machine/monitor_demo.h"
#include "machine/tool_support.h"
#include "platform/win32/host_socket.h"
#include "platform/win32/machine_env.h"

namespace machine {

namespace {

// The card joins a moment after the host has started it.
constexpr int kLinkPolls = 50;
constexpr auto kLinkPoll = std::chrono::milliseconds(100);
constexpr uint16_t kSearching = 2;

AdapterReadout readOnceJoined() {
    AdapterReadout r = readAdapter("KIV");
    for (int i = 0; i < kLinkPolls && r.connect == 0 && r.portStatus == kSearching; ++i) {
        std::this_thread::sleep_for(kLinkPoll);
        r = readAdapter("KIV");
    }
    return r;
}

// Start's report without its hint to stop the host: the demo stops it.
void printStartReport(const std::string& report, std::ostream& out) {
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("the host runs as process", 0) != 0) out << line << '\n';
}

}  // namespace

int demoCommand(const ToolArgs& args, std::ostream& out, std::ostream& err) {
    if (args.size() > 1) return usageError(err, "demo takes no arguments");
    return runDemo(monitorDemoTimeline(), out, err);
}

int runDemo(const MonitorDemoTimeline& timeline, std::ostream& out, std::ostream& err) {
    const auto dir = win32::MachineEnv::defaultDir();
    if (auto pid = win32::host::runningHostPid(dir))
        return failure(err, "a host runs for the machine in " + dir.string() + " (pid " +
                                std::to_string(*pid) + "); tarnet-machine stop halts it");
    CreateOptions o;
    o.edition = win32::Edition::WinXP;
    o.force = true;
    o.demo = true;
    const CreateResult result = createMachine(dir, o);
    if (!result.ok) return failure(err, result.error);
    out << "created a " << layoutOf(o.edition).title << " machine in " << dir.string() << '\n';
    if (!sim::air::writeScenario(dir, timeline.scenario))
        return failure(err, "cannot write the radio scenario in " + dir.string());

    std::ostringstream started;
    const int startCode = startCommand({"start"}, started, err);
    const auto hostStart = std::chrono::steady_clock::now();
    printStartReport(started.str(), out);
    if (startCode != kExitOk && !win32::host::runningHostPid(dir)) return startCode;

    const AdapterReadout readout = readOnceJoined();
    out << "adapter 1 through the access library:\n";
    for (const std::string& line : describeReadout(readout)) out << "  " << line << '\n';

    std::vector<std::string> tips;
    const bool monitorEnded =
        startCode == kExitOk && runMonitorDemo(hostStart, timeline.quitAfter, tips, out, err);
    const bool tipsRan = tipsRanSequence(tips);
    if (monitorEnded && !tipsRan)
        err << "the tips did not run Hervorragend, Noch akzeptabel, Nicht mehr in Reic, "
               "Hervorragend\n";

    const int stopCode = stopCommand({"stop"}, out, err);
    if (startCode != kExitOk) return startCode;
    if (readout.connect != 0 || !monitorEnded || !tipsRan) return kExitFailed;
    return stopCode;
}

}  // namespace machine
