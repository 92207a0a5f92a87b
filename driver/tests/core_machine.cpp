/*
 * Builds a whole simulated machine around the linked driver: scheduler, kernel, NDIS, USB bus, air
 * and cards. A test loads the driver, adds cards, fills in their driver keys and then starts
 * adapters, in that order, since a start takes the configuration and device of a card already
 * added. Driver calls run as scheduler tasks, and timers advance only while the simulated clock is
 * run. Kernel faults are collected on the way and become test failures at destruction.
 */
#include "driver/tests/core_machine.h"

#include <unistd.h>

#include <algorithm>

#include "driver/instance_table.h"
#include "driver/upper/upper.h"
#include "platform/tests/temp_folder.h"
#include "testing/simulated_adapter.h"

namespace coretest {

namespace {

std::filesystem::path freshDir() {
    auto dir = win32::testing::makeTempFolder("tarnet-core");
    std::filesystem::create_directories(dir / "C");
    return dir;
}

}  // namespace

win32::Edition buildEdition() {
    return kBuildNdis51 ? win32::Edition::WinXP : win32::Edition::Win98;
}

// The members are initialized in the order the class declares them: the kernel takes the scheduler
// and the folder, and NDIS the kernel, so those declarations must keep their order.
DriverMachine::DriverMachine(win32::Edition edition)
    : dir(freshDir()),
      kernel(sched, {edition, 1, dir / "C"}),
      ndis(kernel),
      air(sim::air::defaultScenario()) {
    sched.setFaultHandler([this](const std::string& f) { faults.push_back(f); });
    air.start();
}

// Adapters are halted before their cards are unplugged, and the clock then runs on so that late
// work can still raise a fault before the faults are reported. The bus holds plain pointers to
// cards that are destroyed before it, hence the unplugging.
DriverMachine::~DriverMachine() {
    for (kern::NdisAdapter* a : started_)
        if (a->started()) halt(a);
    for (size_t i = 0; i < bus.portCount(); ++i)
        if (bus.port(i).plugged()) bus.port(i).unplug();
    runFor(sched::ms(10));
    for (const auto& f : faults) ADD_FAILURE() << "kernel fault: " << f;
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

kern::NTSTATUS DriverMachine::load(kern::PDRIVER_INITIALIZE entry) {
    kern::NTSTATUS status = kern::STATUS_PENDING;
    run([&] {
        status =
            ndis.loadDriver(entry ? entry : DriverEntry, kBuildNdis51 ? "QLKIV51B" : "QLKIV51");
    });
    return status;
}

int DriverMachine::addCard(sim::rq630::AdapterOptions options, bool plugged) {
    const int n = static_cast<int>(cards_.size());
    // Gives each card its own address: the third card (n = 2) adds 2 to the last byte, which wraps
    // at 8 bits.
    options.mac[5] = static_cast<uint8_t>(options.mac[5] + n);
    cards_.push_back(std::make_unique<sim::rq630::Rq630>(std::move(options), &air));
    auto config = std::make_shared<kern::MapConfigSource>();
    config->setDword("Environment", 1);
    config->setDword("Configured", 1);
    configs_.push_back(config);
    kern::UsbPort& port = bus.addPort();
    if (plugged) port.plug(cards_.back().get());
    return n;
}

// An unknown card number throws from at(). An adapter that did not start is remembered as well;
// the destructor skips it by asking started().
kern::NdisAdapter* DriverMachine::start(int card, std::vector<kern::NDIS_MEDIUM> media) {
    kern::NdisAdapter* a = nullptr;
    kern::AdapterSetup setup{"adapter" + std::to_string(card), configs_.at(card),
                             bus.port(card).deviceObject(), std::move(media), ""};
    run([&] { a = ndis.startAdapter(*ndis.driver(), setup); });
    started_.push_back(a);
    runFor(sched::ms(1));
    return a;
}

void DriverMachine::halt(kern::NdisAdapter* adapter) {
    run([&] { ndis.haltAdapter(*adapter); });
}

void DriverMachine::shutdown() {
    run([&] { ndis.shutdown(); });
}

// Null for an adapter that is null or not started, so its context is read only while it runs.
UNAdapter* DriverMachine::upper(kern::NdisAdapter* adapter) {
    return adapter && adapter->started() ? static_cast<UNAdapter*>(adapter->context()) : nullptr;
}

QLAdapter* DriverMachine::core(kern::NdisAdapter* adapter) {
    return InstanceUpperToCore(upper(adapter));
}

int DriverMachine::instancesInUse() const {
    return static_cast<int>(
        std::count_if(std::begin(InstanceTable), std::end(InstanceTable),
                      [](const InstanceEntry& e) { return e.wrapper.load() != nullptr; }));
}

}  // namespace coretest
