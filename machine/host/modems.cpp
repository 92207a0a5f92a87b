/*
 * Builds one simulated modem per setup, binds it to the process's current network and adds a
 * report line for it. A failed bind turns the result false but does not end the loop, so the
 * remaining modems are still tried. detach leaves the objects in place, and count and at keep
 * working after it.
 */
#include "machine/host/modems.h"

#include "platform/net/interfaces.h"
#include "platform/net/network.h"

namespace machine {

bool HostModems::attach(const std::vector<sim::air::ModemSetup>& setups,
                        sched::Scheduler& scheduler, std::vector<std::string>& lines) {
    bool ok = true;
    for (const sim::air::ModemSetup& setup : setups) {
        const uint32_t address = net::machineSubnet() | setup.host;
        // The clock holds the scheduler by reference, so the scheduler must outlive the modems.
        auto modem = std::make_unique<sim::hb4100::Hb4100>(
            setup, address, [&scheduler] { return scheduler.now(); });
        const std::string where = net::dotted(address) + ":" + std::to_string(sim::hb4100::kPort);
        if (const int error = modem->attach(net::currentNetwork(), scheduler)) {
            ok = false;
            lines.push_back("modem " + setup.name + ": cannot bind " + where + " (error " +
                            std::to_string(error) + ")");
        } else {
            lines.push_back("modem " + setup.name + ": answering at " + where);
        }
        // Kept even when unbound, so that modem(n) still numbers the scenario's modems.
        modems_.push_back(std::move(modem));
    }
    return ok;
}

void HostModems::detach() {
    for (auto& m : modems_) m->detach();
}

}  // namespace machine
