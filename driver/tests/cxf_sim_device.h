// The simulated RQ630 as the control layer's peer: each record request goes
// over the adapter's bulk pipes as a numbered message, and the answer of its
// type is waited for on the simulated clock. Calls come from the test's
// driving thread, which runs the scheduler while it waits.
#pragma once

#include <vector>

#include "driver/cxf/cxf_device.h"
#include "testing/simulated_adapter.h"

class SimDevice : public CxfDevice {
  public:
    explicit SimDevice(sim::rq630::AdapterOptions options = {});

    uint16_t request(uint16_t type, std::span<const uint16_t> data, LTV* answer) override;
    uint16_t sendDiag(std::span<const uint8_t> bytes) override;
    std::span<const uint8_t> boardInfo() const override { return board_; }

    sim::rq630::Rq630& adapter() { return device_; }
    bool opened() const { return opened_; }

  private:
    sim::rq630::Rq630 device_;
    sim::test::TestHost host_{device_};
    std::vector<uint8_t> board_;
    bool opened_ = false;
};
