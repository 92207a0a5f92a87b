/*
 * Builds the machine from its configuration and takes it through start, sleep, wake and stop,
 * returning report lines for the user. The constructor pairs each configured adapter with a
 * simulated device and a bus port; start() sets the air going, enters the driver and leaves the
 * plugging and initializing to startAdapters(). The configured adapters, devices, ports and NDIS
 * adapters are matched by index alone, so their order must not change. stop(), suspend() and
 * resume() take turns on one event, and once stop() has begun its work the other two do nothing.
 */
#include "machine/host/host.h"

#include <cstdio>

#include "platform/kernel/registry_config.h"
#include "platform/net/interfaces.h"

namespace machine {

namespace {

std::string hex32(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(v));
    return text;
}

// A code of 0x10 with the values 3 and 7 gives "  error log 0x00000010 {3, 7}"; without values the
// braces stay empty.
std::string errorLogLine(const kern::ErrorLogEntry& e) {
    std::string line = "  error log " + hex32(e.code) + " {";
    for (size_t i = 0; i < e.values.size(); ++i)
        line += (i ? ", " : "") + std::to_string(e.values[i]);
    return line + "}";
}

std::string adapterTitle(const HostAdapter& a) {
    return "adapter " + std::to_string(a.number) + (a.name.empty() ? "" : " (" + a.name + ")");
}

bool nineX(win32::Edition e) {
    return e == win32::Edition::Win95 || e == win32::Edition::Win98 || e == win32::Edition::WinME;
}

}  // namespace

sim::rq630::AdapterOptions deviceOptions(int number) {
    sim::rq630::AdapterOptions o;
    // Adapter 1 keeps the default last byte and adapter 3 gets it plus 2; the cast wraps past 255,
    // so numbers 256 apart share an address.
    o.mac[5] = static_cast<uint8_t>(o.mac[5] + number - 1);
    char serial[16];
    // Number 3 gives "TN0630000003": the sum has nine digits and is padded to ten.
    std::snprintf(serial, sizeof serial, "TN%010d", 630000000 + number);
    o.serial = serial;
    o.faultSeed = static_cast<uint64_t>(number);
    return o;
}

std::string HostReport::text() const {
    std::string t;
    for (const auto& l : lines) t += l + "\n";
    return t;
}

std::string nt4KernelDevice(int number) {
    return "\\Device\\QLKIV52" + std::to_string(number);
}

// The initializers read config_, never config, which is already moved from; this holds because
// config_ is the first member declared. vxd_ is null except on 95, 98 and ME.
Host::Host(sched::Scheduler& scheduler, HostConfig config)
    : config_(std::move(config)),
      kernel_(scheduler, kern::KernelConfig{config_.edition, config_.cpus, config_.cDrive}),
      ndis_(kernel_),
      vxd_(nineX(config_.edition) ? std::make_unique<kern::VxdEnvironment>(config_.moduleFolder)
                                  : nullptr),
      air_(config_.scenario),
      control_(kernel_, &ndis_, vxd_.get()) {
    for (const HostAdapter& a : config_.adapters) {
        rq630s_.push_back(std::make_unique<sim::rq630::Rq630>(a.device, &air_));
        kern::UsbPort* port = &bus_.addPort();
        ports_.push_back(port);
        // The pointer is captured by value, as the local variable is gone when the handler runs.
        rq630s_.back()->setUnplugHandler([port] { port->unplug(); });
    }
    // Full length from the start, so that stop(), suspend() and ndisAdapter() can index it even
    // when no driver was ever entered.
    adapters_.assign(config_.adapters.size(), nullptr);
}

// Members are destroyed in reverse order, rq630s_ before bus_, so a port still plugged would be
// left with a dead device. After stop() this unplugs the ports a second time.
Host::~Host() {
    // The bus lets go of the devices before they go; nothing runs any more.
    for (kern::UsbPort* p : ports_) p->unplug();
}

HostReport Host::start() {
    HostReport report;
    // A second call returns an empty report at once, without waiting for the first; a start that
    // failed is not tried again either.
    if (started_) return report;
    started_ = true;
    air_.start();
    // The scenario's faults run on the same clock as its timeline.
    for (size_t i = 0; i < rq630s_.size(); ++i)
        for (const sim::air::FaultPlan& plan : config_.scenario.faults)
            if (plan.appliesTo(config_.adapters[i].number)) rq630s_[i]->startFaultPlan(plan);
    if (!modems_.attach(config_.scenario.modems, kernel_.scheduler(), report.lines))
        report.ok = false;
    // Running without a driver is not counted as a failure, and the adapters stay unplugged.
    if (!config_.driver) {
        const std::string title = config_.editionTitle.empty()
                                      ? std::string(win32::editionName(config_.edition))
                                      : config_.editionTitle;
        report.lines.push_back("no driver runs on " + title + ": the tools find none");
        return report;
    }
    const DriverChoice& d = *config_.driver;
    kern::PDRIVER_INITIALIZE entry = d.entry;
    if (!entry) {
        auto loaded = DriverModule::load(config_.moduleFolder, d.module);
        if (!loaded.module) {
            report.ok = false;
            report.lines.push_back("driver " + d.title() + ": " + loaded.error);
            for (const HostAdapter& a : config_.adapters)
                report.lines.push_back(adapterTitle(a) + ": not started, no driver");
            return report;
        }
        // Kept before the entry is used: loaded ends with this block, and a module still in it
        // would be closed, leaving entry pointing into unmapped code.
        module_ = std::move(loaded.module);
        entry = module_->entry();
    }
    // No deliverable driver runs on NT 4; a test miniport there registers
    // with the NDIS of later editions.
    if (config_.edition == win32::Edition::NT4) ndis_.allowVersion(5, 0);
    const kern::NTSTATUS status = ndis_.loadDriver(entry, d.service);
    kern::NdisDriver* driver = ndis_.driver();
    // A DriverEntry that returns success without registering a miniport counts as failed too.
    if (status != kern::STATUS_SUCCESS || !driver || !driver->registered) {
        report.ok = false;
        report.lines.push_back("driver " + d.title() + ": DriverEntry failed with " +
                               hex32(uint32_t(status)));
        for (const HostAdapter& a : config_.adapters)
            report.lines.push_back(adapterTitle(a) + ": not started, no driver");
        return report;
    }
    report.lines.push_back("driver " + d.title() + ": registered as NDIS " +
                           std::to_string(driver->major) + "." + std::to_string(driver->minor));
    HostReport adapters = startAdapters(*driver);
    report.ok = adapters.ok;
    report.lines.insert(report.lines.end(), adapters.lines.begin(), adapters.lines.end());
    return report;
}

// One adapter that fails does not keep the next from being started; it only makes ok false.
HostReport Host::startAdapters(kern::NdisDriver& driver) {
    HostReport report;
    for (size_t i = 0; i < config_.adapters.size(); ++i) {
        const HostAdapter& a = config_.adapters[i];
        ports_[i]->plug(rq630s_[i].get());
        kern::AdapterSetup setup;
        setup.name = "adapter " + std::to_string(a.number);
        setup.config = std::make_shared<kern::RegistryConfigSource>(a.driverKey);
        setup.lowerDevice = ports_[i]->deviceObject();
        setup.netCfgInstanceId = a.netCfgInstanceId;
        // The error log is shared by all adapters, so its length is noted before the start. If it
        // goes from 2 entries to 5, entries 2, 3 and 4 are printed under this adapter.
        const size_t logged = ndis_.errorLog().size();
        kern::NdisAdapter* adapter = ndis_.startAdapter(driver, std::move(setup));
        // Stored even when initialization failed, so a pointer that is not null does not mean a
        // running adapter: ask started().
        adapters_[i] = adapter;
        if (adapter->started()) {
            report.lines.push_back(adapterTitle(a) + ": started");
            // Only an adapter that started gets a kernel device, and on editions other than NT 4,
            // 95, 98 and ME none is registered here.
            if (config_.edition == win32::Edition::NT4)
                control_.registerKernelDevice(nt4KernelDevice(a.number), adapter);
            // On 98 and ME the system's own TCP/IP asks NDIS of the adapter
            // by its class-key instance, the name IP Helper gives it.
            else if (nineX(config_.edition))
                control_.registerKernelDevice(net::classKeyInstance(a.driverKey), adapter);
        } else {
            report.ok = false;
            report.lines.push_back(adapterTitle(a) + ": initialization failed with NDIS status " +
                                   hex32(uint32_t(adapter->initializeStatus())));
        }
        const auto& log = ndis_.errorLog();
        for (size_t e = logged; e < log.size(); ++e) report.lines.push_back(errorLogLine(log[e]));
    }
    return report;
}

// Held for one transition of the adapters; the next waits for it.
class HeldTransition {
  public:
    // The event begins set and resets itself when one waiter passes, so it serves as a lock. The
    // destructor sets it again on early returns as well; otherwise the next transition would wait
    // for ever.
    explicit HeldTransition(sched::Event& e) : event_(e) { event_.wait(); }
    ~HeldTransition() { event_.set(); }
    HeldTransition(const HeldTransition&) = delete;
    HeldTransition& operator=(const HeldTransition&) = delete;

  private:
    sched::Event& event_;
};

HostReport Host::stop() {
    HeldTransition held(transition_);
    // Set only once the event is held: a suspend or resume under way finishes first, and one still
    // waiting finds the flag when its turn comes.
    stopped_ = true;
    HostReport report;
    modems_.detach();
    // The test decrements before the body runs, so two adapters are visited as 1, then 0, and an
    // empty list is skipped without the unsigned index wrapping.
    for (size_t i = adapters_.size(); i-- > 0;) {
        kern::NdisAdapter* a = adapters_[i];
        if (a && a->started()) {
            ndis_.haltAdapter(*a);
            report.lines.push_back(adapterTitle(config_.adapters[i]) + ": halted");
        } else if (a && a->sleeping() == kern::NdisAdapter::Sleep::Halted) {
            report.lines.push_back(adapterTitle(config_.adapters[i]) +
                                   ": halted (since the sleep)");
        }
        // Comes after the halt, so that the driver's halt code still has its device. Ports of
        // adapters that never started are unplugged as well.
        ports_[i]->unplug();
    }
    // A machine stopped in its sleep unloads the driver all the same.
    ndis_.endSleep();
    if (kern::NdisDriver* d = ndis_.driver(); d && config_.driver)
        report.lines.push_back(
            "driver " + config_.driver->title() +
            (d->wrapperOpen ? ": stopped, its wrapper still open" : ": stopped"));
    // Read after the halts, so that memory freed while halting is not counted. Blocks left over
    // add a line but do not change ok.
    const auto pool = kernel_.poolInUse();
    if (pool.allocations) {
        report.lines.push_back("pool: " + std::to_string(pool.allocations) + " blocks (" +
                               std::to_string(pool.bytes) + " bytes) left allocated");
    }
    return report;
}

HostReport Host::suspend() {
    HeldTransition held(transition_);
    HostReport report;
    if (stopped_) return report;
    ndis_.sleep();
    for (size_t i = 0; i < adapters_.size(); ++i) {
        const kern::NdisAdapter* a = adapters_[i];
        // Read after sleep() has returned; an adapter still awake, such as one that never started,
        // gets no line.
        if (!a || a->sleeping() == kern::NdisAdapter::Sleep::Awake) continue;
        report.lines.push_back(adapterTitle(config_.adapters[i]) +
                               (a->sleeping() == kern::NdisAdapter::Sleep::Halted
                                    ? ": halted for the sleep"
                                    : ": powered down"));
    }
    return report;
}

HostReport Host::resume() {
    HeldTransition held(transition_);
    HostReport report;
    if (stopped_) return report;
    // Noted before wake(), which changes the state. If adapter 1 slept and adapter 2 never
    // started, this holds true and false, so only adapter 1 is reported and counts towards ok.
    std::vector<bool> asleep;
    for (const kern::NdisAdapter* a : adapters_)
        asleep.push_back(a && a->sleeping() != kern::NdisAdapter::Sleep::Awake);
    ndis_.wake();
    for (size_t i = 0; i < adapters_.size(); ++i) {
        if (!asleep[i]) continue;
        // The pointer is not null here, since asleep is true only for an adapter that exists.
        const bool up = adapters_[i]->started();
        report.ok = report.ok && up;
        report.lines.push_back(adapterTitle(config_.adapters[i]) +
                               (up ? ": awake" : ": did not start again"));
    }
    return report;
}

}  // namespace machine
