// The machine's host: the kernel stand-in booted on a scheduler, the driver
// entered, the simulated adapters plugged into the USB bus in the air of the
// machine's radio scenario, each adapter started by NDIS with its driver key
// as configuration, and the device control the tools reach. The host process
// (host_process.h) runs it on the real clock; tests run it in-process on the
// simulated clock (test_machine.h).
//
// start() and stop() block and must run on a passive task of the scheduler.
// Everything else is for the scheduler's own thread or tasks.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/host/device_control.h"
#include "machine/host/driver_module.h"
#include "machine/host/modems.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/ndis_host.h"
#include "platform/kernel/usb_bus.h"
#include "platform/kernel/vxd_env.h"
#include "sim/air/air.h"
#include "sim/rq630/adapter.h"

namespace machine {

// The driver the host enters: a module of the module folder, or, in tests,
// an entry point of the process. service names its key under
// "System\CurrentControlSet\Services", the registry path it is given.
struct DriverChoice {
    std::string module;                        // "QLKIV51B.SYS"
    kern::PDRIVER_INITIALIZE entry = nullptr;  // used instead of a module when set
    std::string service;                       // "QLKIV51B"
    std::string title() const { return module.empty() ? service : module; }
};

// One installed adapter: the simulated RQ630 plugged in for it and where its
// settings are.
struct HostAdapter {
    int number = 1;
    std::string name;              // for reports
    std::string driverKey;         // below HKEY_LOCAL_MACHINE
    std::string netCfgInstanceId;  // 2000/XP: NDIS's device name for it
    sim::rq630::AdapterOptions device;
};

// The simulated adapter's options for the adapter numbered n: the defaults,
// with an address, serial number and fault seed of its own.
sim::rq630::AdapterOptions deviceOptions(int number);

struct HostConfig {
    win32::Edition edition = win32::Edition::WinXP;
    std::string editionTitle;  // "Windows XP", for reports
    int cpus = 1;
    std::filesystem::path cDrive;        // the folder of drive C: (trace files)
    std::filesystem::path moduleFolder;  // driver modules and virtual devices: the bin folder
    sim::air::Scenario scenario;
    std::optional<DriverChoice> driver;  // none: no driver runs (95, NT 4)
    std::vector<HostAdapter> adapters;
};

// What happened, one line per step, for the user.
struct HostReport {
    bool ok = true;
    std::vector<std::string> lines;
    std::string text() const;
};

// The kernel device an adapter serves on NT 4: "\Device\QLKIV52<n>".
std::string nt4KernelDevice(int number);

class Host {
  public:
    Host(sched::Scheduler& scheduler, HostConfig config);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Enters the driver, plugs every adapter and starts it; returns when
    // every Initialize has returned. ok is false when a driver that should
    // run did not, or an adapter did not start.
    HostReport start();
    // Halts the adapters, last first, and unplugs them.
    HostReport stop();
    // The system's sleep and its wake, as NDIS takes the adapters through
    // them (kern::Ndis::sleep and wake): a line per adapter. Block; one of
    // these and stop() runs at a time, and after stop() they do nothing.
    HostReport suspend();
    HostReport resume();
    bool started() const { return started_; }

    const HostConfig& config() const { return config_; }
    DeviceControl& devices() { return control_; }
    kern::Kernel& kernel() { return kernel_; }
    kern::Ndis& ndis() { return ndis_; }
    kern::VxdEnvironment* vxd() { return vxd_.get(); }
    kern::UsbBus& bus() { return bus_; }
    sim::air::Air& air() { return air_; }
    size_t adapterCount() const { return rq630s_.size(); }
    sim::rq630::Rq630& device(size_t i) { return *rq630s_.at(i); }
    // The scenario's gateway modems, attached from start() to stop().
    HostModems& modems() { return modems_; }
    kern::UsbPort& port(size_t i) { return *ports_.at(i); }
    // Null until start() started it (or tried to).
    kern::NdisAdapter* ndisAdapter(size_t i) { return adapters_.at(i); }

  private:
    HostReport startAdapters(kern::NdisDriver& driver);

    HostConfig config_;
    std::unique_ptr<DriverModule> module_;  // outlives everything that may call into it
    kern::Kernel kernel_;
    kern::Ndis ndis_;
    std::unique_ptr<kern::VxdEnvironment> vxd_;
    kern::UsbBus bus_;
    sim::air::Air air_;
    std::vector<std::unique_ptr<sim::rq630::Rq630>> rq630s_;
    std::vector<kern::UsbPort*> ports_;
    std::vector<kern::NdisAdapter*> adapters_;
    DeviceControl control_;
    HostModems modems_;
    bool started_ = false;
    bool stopped_ = false;
    // Held by stop, suspend and resume, which wait in the middle.
    sched::Event transition_{sched::Event::Kind::AutoReset, true};
};

}  // namespace machine
