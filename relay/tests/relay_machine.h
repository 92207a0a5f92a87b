// A 98 or ME machine for the relay's tests, on the simulated clock: the
// kernel, the virtual-device loader over the built modules (the relay's
// QUKIV51.VXD among them), and the machine's devices, which the tools'
// CreateFile and DeviceIoControl reach as in the host's own process.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "machine/host/device_control.h"
#include "machine/host/local_devices.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/vxd_env.h"
#include "platform/sched/scheduler.h"

namespace relaytest {

// The folder the modules are built into.
std::filesystem::path moduleFolder();

struct RelayMachine {
    explicit RelayMachine(win32::Edition edition = win32::Edition::Win98,
                          std::filesystem::path systemFolder = moduleFolder());
    ~RelayMachine();
    RelayMachine(const RelayMachine&) = delete;
    RelayMachine& operator=(const RelayMachine&) = delete;

    // Runs body as a passive task (a tool's thread, a driver's handler) to its end.
    void run(std::function<void()> body) { sched.runTask(std::move(body)); }
    // Starts each body as its own passive task at its time, and runs until all have ended.
    struct Timed {
        sched::Nanos at;
        std::function<void()> body;
    };
    void runTogether(std::vector<Timed> tasks);

    sched::Scheduler sched;
    kern::Kernel kernel;
    kern::VxdEnvironment vxd;
    machine::DeviceControl devices;
    // The tools' CreateFile and DeviceIoControl reach the devices through it.
    std::shared_ptr<machine::LocalDevices> tools;
    std::vector<std::string> faults;
};

}  // namespace relaytest
