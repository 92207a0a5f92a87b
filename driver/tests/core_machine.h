// A machine for the driver's own tests, on the simulated clock: the kernel
// with NDIS, a USB bus whose ports hold simulated RQ630 adapters in the air
// of the default scenario, and each adapter's driver key in memory. The
// driver under test is the build the test program links (QLKIV51B or
// QLKIV51); its entry runs through NDIS as the machine would load it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver/core/build.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/ndis_host.h"
#include "platform/kernel/usb_bus.h"
#include "testing/simulated_adapter.h"

struct QLAdapter;
struct UNAdapter;

namespace coretest {

// The edition each build is made for: XP for QLKIV51B, 98 for QLKIV51.
win32::Edition buildEdition();

class DriverMachine {
  public:
    explicit DriverMachine(win32::Edition edition = buildEdition());
    ~DriverMachine();
    DriverMachine(const DriverMachine&) = delete;
    DriverMachine& operator=(const DriverMachine&) = delete;

    // Runs the driver's entry (the linked one unless given); its status.
    kern::NTSTATUS load(kern::PDRIVER_INITIALIZE entry = nullptr);
    // A port with a card plugged in (or left empty); returns its number.
    // The card's driver key holds "Environment" and "Configured" 1.
    int addCard(sim::rq630::AdapterOptions options = {}, bool plugged = true);
    kern::MapConfigSource& config(int card) { return *configs_.at(card); }
    sim::rq630::Rq630& card(int n) { return *cards_.at(n); }

    // Starts the adapter of the card: NDIS's initialize, and then time for
    // what the start set going (its timers) to run.
    kern::NdisAdapter* start(int card,
                             std::vector<kern::NDIS_MEDIUM> media = {kern::NdisMedium802_3});
    void halt(kern::NdisAdapter* adapter);
    // Every running adapter's shutdown handler.
    void shutdown();

    QLAdapter* core(kern::NdisAdapter* adapter);
    UNAdapter* upper(kern::NdisAdapter* adapter);

    // A passive task run to its end.
    void run(const std::function<void()>& body) { sched.runTask(body); }
    void runFor(sched::Nanos d) { sched.runFor(d); }
    const std::vector<kern::ErrorLogEntry>& errorLog() const { return ndis.errorLog(); }
    // Pool blocks still allocated with the tag (0: any).
    uint64_t poolBlocks(kern::ULONG tag = 0) const { return kernel.poolInUse(tag).allocations; }
    // Instance entries in use.
    int instancesInUse() const;

    std::filesystem::path dir;
    sched::Scheduler sched;
    std::vector<std::string> faults;
    kern::Kernel kernel;
    kern::Ndis ndis;
    kern::UsbBus bus;
    sim::air::Air air;

  private:
    std::vector<std::unique_ptr<sim::rq630::Rq630>> cards_;
    std::vector<std::shared_ptr<kern::MapConfigSource>> configs_;
    std::vector<kern::NdisAdapter*> started_;
};

}  // namespace coretest
