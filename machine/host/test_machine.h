// A whole machine inside a test, on the simulated clock: a machine directory
// of its own with the adapters installed as tarnet-machine create installs
// them, the host booted on it (kernel stand-in, driver, simulated RQ630s in
// the air of a radio scenario), and the process's device namespace pointed
// at it, so that tool code run with run() reaches the driver in-process with
// the same bytes as over the host's socket.
//
//   machine::TestMachine m(win32::Edition::Win98);
//   m.setDriverValue(1, "LoadVxD", 0);     // the registry, before start
//   m.faults(1).silent = true;             // the adapter's knobs
//   m.start();
//   m.run([] { /* a tool's calls */ });
//
// Its sockets use an in-process network on the same clock (network()), and
// the machine's own programs that reach the driver or the network
// (control.exe, the IP renewal programs) run in-process at the edition's
// places;
// IP Helper asks this host whether an adapter is started and connected.
//
// Faults the kernel stand-in reports (what Windows would have crashed on)
// are kept; the destructor fails the test for every one not taken with
// takeFaults(). One TestMachine per process at a time.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/host/host.h"
#include "machine/host/local_devices.h"
#include "machine/host/request_log.h"
#include "platform/net/inprocess_network.h"
#include "platform/net/iphlpapi.h"
#include "platform/sched/scheduler.h"
#include "sim/air/scenario.h"

namespace machine {

struct TestMachineOptions {
    win32::Edition edition = win32::Edition::WinXP;
    int adapters = 1;                  // 0 to 4
    int wired = 0;                     // wired Ethernet adapters after them, 0 to 4
    bool winsock2 = false;             // WS2_32.DLL on 95
    std::vector<std::string> without;  // the machine's programs left out
    int cpus = 1;
    bool admin = true;
    // The scenario's air; the default scenario when not given.
    std::optional<sim::air::Scenario> scenario;
    // What the host enters; the edition's driver module (none on 95 and
    // NT 4) unless withoutDriver.
    std::optional<DriverChoice> driver;
    bool withoutDriver = false;
    // Where modules are found; the bin folder when empty.
    std::filesystem::path moduleFolder;
    // Per adapter, from the first; the rest take deviceOptions(n).
    std::vector<sim::rq630::AdapterOptions> devices;
};

class TestMachine {
  public:
    explicit TestMachine(TestMachineOptions options = {});
    explicit TestMachine(win32::Edition edition);
    ~TestMachine();
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    win32::Edition edition() const { return options_.edition; }

    // Adapters count from 1, as the installation numbers them.
    const HostAdapter& installed(int adapter = 1) const;
    const std::string& driverKey(int adapter = 1) const { return installed(adapter).driverKey; }
    void setDriverValue(int adapter, const std::string& name, uint32_t value);
    void setDriverText(int adapter, const std::string& name, const std::string& text);
    void deleteDriverValue(int adapter, const std::string& name);
    sim::rq630::Rq630& device(int adapter = 1);
    sim::rq630::Faults& faults(int adapter = 1) { return device(adapter).faults(); }
    // The scenario's gateway modems count from 1, attached once started.
    sim::hb4100::Hb4100& modem(int n = 1) { return host_->modems().at(size_t(n - 1)); }
    kern::NdisAdapter* ndisAdapter(int adapter = 1);

    // Boots (once) and stops the host, each as a task run to its end.
    HostReport start();
    HostReport stop();

    // Runs body as a passive task, a tool's thread, to its end.
    void run(std::function<void()> body);
    void runFor(sched::Nanos d) { sched_.runFor(d); }
    sched::Scheduler& scheduler() { return sched_; }
    // The machine's datagram network, in-process: faults and attached peers.
    net::InProcessNetwork& network() { return *network_; }
    Host& host() { return *host_; }
    // Every action, get and put the tools' private requests carried to the
    // driver since the start or the last clear().
    RequestLog& requests() { return requests_; }

    std::vector<std::string> takeFaults();

  private:
    net::LinkState linkOf(const net::Interface& i);

    TestMachineOptions options_;
    std::filesystem::path root_, dir_;
    sched::Scheduler sched_{sched::Scheduler::Clock::Simulated};
    std::vector<std::string> faults_;
    RequestLog requests_;  // before host_, which points at it
    std::unique_ptr<Host> host_;
    std::shared_ptr<LocalDevices> devices_;
    std::shared_ptr<net::InProcessNetwork> network_;
    bool stopped_ = false;
};

}  // namespace machine
