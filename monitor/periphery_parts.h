// The monitor's periphery behind its core's hooks, over the launcher and
// the status window: the demo simulator that "/s" routes every driver
// request to, and the certification test.
#pragma once

#include <string>

#include "monitor/cert_dlg.h"
#include "monitor/demo_sim.h"
#include "monitor/monitor_parts.h"

namespace monitor {

class PeripheryParts : public MonitorParts {
  public:
    explicit PeripheryParts(demo::DemoSimulator demo = demo::DemoSimulator())
        : demo_(std::move(demo)) {}

    int StartDemo() override { return demo_.StartDemo(); }
    uint32_t DemoConnect() override { return demo_.DemoConnect(); }
    uint32_t DemoGetInfo(std::span<uint16_t> ltv) override { return demo_.DemoGetInfo(ltv); }
    uint32_t DemoAction(uint16_t code) override { return demo_.DemoAction(code); }
    uint32_t DemoSendDiagMsg(std::span<const uint8_t> frame) override {
        return demo_.DemoSendDiagMsg(frame);
    }

    demo::DemoSimulator& demo() { return demo_; }

    // The certification test.
    void CCertDlg() override { RunCertification(*monitor(), linkTest(), cert_); }
    CertState& certState() { return cert_; }

  private:
    demo::DemoSimulator demo_;
    CertState cert_;
};

}  // namespace monitor
