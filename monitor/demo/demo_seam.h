// Demo mode: the demo simulator as the monitor's request seam, the same
// road as the driver's. It goes through no relay, and it has no hardware
// status block: that get is refused as without a driver, and the simulator
// does not tick for it.
#pragma once

#include "monitor/areas.h"
#include "monitor/demo/demo_sim.h"
#include "monitor/request_seam.h"

namespace monitor::demo {

class DemoSeam final : public RequestSeam, public DemoArea {
  public:
    explicit DemoSeam(DemoSimulator simulator = DemoSimulator()) : sim_(std::move(simulator)) {}

    RequestSeam* StartDemo() override { return sim_.StartDemo() ? this : nullptr; }

    uint32_t connect(std::string_view, DeviceIds) override { return sim_.DemoConnect(); }
    uint32_t connectTest(std::string_view) override { return sim_.DemoConnect(); }
    uint32_t globalConnect() override;
    uint32_t globalDisconnect() override;
    void globalClose() override {}
    uint32_t disconnect() override;
    uint32_t action(uint16_t code) override { return sim_.DemoAction(code); }
    uint32_t getInfo(std::span<uint16_t> ltv) override;
    // Nothing is written: the simulator's records are demo.ini's.
    uint32_t putInfo(std::span<uint16_t>) override;
    uint32_t sendDiagMsg(std::span<const uint8_t> frame, uint16_t) override {
        return sim_.DemoSendDiagMsg(frame);
    }
    bool usesRelay(uint32_t) const override { return false; }

    DemoSimulator& simulator() { return sim_; }

  private:
    DemoSimulator sim_;
};

}  // namespace monitor::demo
