// The machine with the simulated RQ630 plugged into its port, or with the
// scriptable test device.
#pragma once

#include <memory>

#include "driver/tests/usb_fixture.h"
#include "driver/tests/usb_test_device.h"
#include "testing/simulated_adapter.h"

namespace usbtest {

class SimMachine : public Machine {
  public:
    explicit SimMachine(sim::rq630::AdapterOptions options = {},
                        win32::Edition edition = win32::Edition::WinXP, int cpus = 1)
        : Machine(edition, cpus), adapter(std::make_unique<sim::rq630::Rq630>(std::move(options))) {
        port.plug(adapter.get());
    }
    ~SimMachine() override {
        destroy();
        port.unplug();
    }
    sim::rq630::Rq630& rq() { return *adapter; }
    // A get the adapter, gone silent, leaves waiting: 100 ms into its wait.
    std::shared_ptr<PendingGet> waitingGet(uint16_t type) {
        rq().faults().silent = true;
        auto get = startGet(type);
        runFor(sched::ms(100));
        return get;
    }

    std::unique_ptr<sim::rq630::Rq630> adapter;
};

class DeviceMachine : public Machine {
  public:
    explicit DeviceMachine(TestDeviceOptions options = {}) : Machine(), dev(std::move(options)) {
        port.plug(&dev);
    }
    ~DeviceMachine() override {
        destroy();
        port.unplug();
    }
    // Lets the driver's completions and workers run.
    void settle() { runFor(sched::ms(1)); }

    TestDevice dev;
};

}  // namespace usbtest
