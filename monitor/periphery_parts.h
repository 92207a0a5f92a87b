// The monitor's periphery behind its core's hooks, over the launcher and
// the status window: the gateway modem's control, the demo simulator that
// "/s" routes every driver request to, and the certification test.
#pragma once

#include <memory>
#include <string>

#include "monitor/certification/cert_dlg.h"
#include "monitor/demo/demo_sim.h"
#include "monitor/modem/modem_control.h"
#include "monitor/monitor_parts.h"

namespace monitor {

// The modem hooks dereference modem_ without a check, so Attach must have run before them. The
// demo hooks work on a member held by value and need no Attach.
class PeripheryParts : public MonitorParts {
  public:
    // The simulator is taken by value and moved in, so a test can pass a prepared one and reach it
    // later through demo().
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

    void Attach(Monitor& m) override {
        // The base goes first: it stores the monitor and makes the launcher and link test before
        // the modem control is made.
        MonitorParts::Attach(m);
        modem_ = std::make_unique<ModemControl>(m);
    }

    // The gateway modem.
    int CreateModemControl() override { return modem_->CreateModemControl(); }
    void DestroyModemControl() override { modem_->DestroyModemControl(); }
    void UpdateModemState() override { modem_->UpdateModemState(); }
    void ShowModemIcon() override { modem_->ShowModemIcon(); }
    void RequestStatus() override { modem_->RequestStatus(); }
    void RequestConnect() override { modem_->RequestConnect(); }
    void RequestDisconnect() override { modem_->RequestDisconnect(); }
    void ForgetModemState() override { modem_->ForgetModemState(); }
    bool HasModem() override { return modem_->HasModem(); }
    void BeginNameSearch(const std::string& name) override { modem_->BeginNameSearch(name); }
    int IsNameFound(const std::string& name) override { return modem_->IsNameFound(name); }
    int SearchStep(const std::string& name, int seen) override {
        return modem_->SearchStep(name, seen);
    }
    int FindModemKind(const std::string& name) override { return modem_->FindModemKind(name); }
    // The reference lasts until the next Attach, which replaces the modem control.
    ModemControl& modem() { return *modem_; }

    // The certification test.
    void CCertDlg() override { RunCertification(*monitor(), linkTest(), cert_); }
    // The state is a member, so it outlasts a single run of the certification test and can be read
    // afterwards.
    CertState& certState() { return cert_; }

  private:
    demo::DemoSimulator demo_;
    CertState cert_;
    // Null until Attach. As a member of the derived class it is destroyed before the base's
    // launcher and link test.
    std::unique_ptr<ModemControl> modem_;
};

}  // namespace monitor
