// The scenario's gateway modems, attached to the process's network while
// the host runs: in-process in a TestMachine, on loopback in a started
// machine.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/sched/scheduler.h"
#include "sim/air/modem_section.h"
#include "sim/hb4100/hb4100.h"

namespace machine {

class HostModems {
  public:
    // One report line per modem; false when one could not be attached.
    bool attach(const std::vector<sim::air::ModemSetup>& setups, sched::Scheduler& scheduler,
                std::vector<std::string>& lines);
    void detach();
    size_t count() const { return modems_.size(); }
    sim::hb4100::Hb4100& at(size_t i) { return *modems_.at(i); }

  private:
    std::vector<std::unique_ptr<sim::hb4100::Hb4100>> modems_;
};

}  // namespace machine
