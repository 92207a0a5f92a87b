// The simulated RQ630 as a USB device: its boot loader on the control
// endpoint (descriptors, bridge memory, vendor requests), the bridge firmware
// on the bulk and interrupt pipes, and the MAC controller behind it, in the
// air of a scenario. It plugs into the bus stand-in through kern::usb::Device.
//
// A strict peer: whatever the host does that breaks a rule is counted in
// violations() and refused or dropped; nothing crashes or hangs the model.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/kernel/usb_device.h"
#include "sim/air/air.h"
#include "sim/rq630/bridge.h"
#include "sim/rq630/checks.h"
#include "sim/rq630/faults.h"
#include "sim/rq630/mac.h"
#include "sim/rq630/options.h"

namespace sim::rq630 {

inline constexpr uint8_t kVendorWriteLow = 0xA0;
inline constexpr uint8_t kVendorWriteHigh = 0xA3;
inline constexpr uint8_t kVendorStartBridge = 0xAA;
inline constexpr uint8_t kVendorRetireTime = 0xAC;
inline constexpr uint16_t kCpuResetRegister = 0x7F92;
inline constexpr size_t kBridgeMemory = 16384;
inline constexpr size_t kLowMemory = 8192;

class Rq630 : public kern::usb::Device {
  public:
    explicit Rq630(AdapterOptions options = {}, air::Air* air = nullptr);
    ~Rq630() override;

    kern::usb::ControlResult control(const kern::usb::SetupPacket& setup,
                                     std::span<const uint8_t> dataOut) override;
    void submit(kern::usb::Transfer& transfer) override;
    void cancel(kern::usb::Transfer& transfer) override;
    void detached() override;

    Faults& faults() { return faults_; }
    const Violations& violations() const { return violations_; }
    Violations& violations() { return violations_; }
    const Stats& stats() const { return stats_; }
    const Mac& mac() const { return *mac_; }
    const Bridge& bridge() const { return bridge_; }
    const AdapterOptions& options() const { return options_; }

    bool processorHeld() const { return held_; }
    bool bridgeRunning() const { return bridge_.running(); }
    uint16_t retireTime() const { return retireMs_; }
    bool powerSave() const { return powerSave_; }
    uint8_t configuration() const { return configuration_; }
    uint8_t alternateSetting() const { return alternate_; }

    // The bus asks to be told when the device goes (the unplug fault).
    void setUnplugHandler(std::function<void()> handler) { onUnplug_ = std::move(handler); }
    void unplug();
    // Stops answering on the wire: every held transfer completes unanswered.
    void stopResponding();
    bool unplugged() const { return unplugged_; }
    // A scenario's faults for this adapter: the seed, rates and delay at
    // once, the timed ones counted from now.
    void startFaultPlan(const air::FaultPlan& plan);

  private:
    kern::usb::ControlResult standard(const kern::usb::SetupPacket& s,
                                      std::span<const uint8_t> data);
    kern::usb::ControlResult vendor(const kern::usb::SetupPacket& s, std::span<const uint8_t> data);
    kern::usb::ControlResult descriptor(const kern::usb::SetupPacket& s);
    kern::usb::ControlResult refuse(Violation v);
    bool endpointActive(uint8_t endpoint) const;
    void startBridge(kern::usb::ControlResult& r);

    AdapterOptions options_;
    Faults faults_;
    Violations violations_;
    Stats stats_;
    Bridge bridge_;
    std::unique_ptr<Mac> mac_;
    std::vector<uint8_t> memory_;
    bool held_ = false;
    uint16_t retireMs_ = 0;
    bool powerSave_ = false;
    uint8_t configuration_ = 0;
    uint8_t alternate_ = 0;
    bool unplugged_ = false;
    std::vector<kern::usb::Transfer*> stalledTransfers_;
    std::function<void()> onUnplug_;
    std::vector<std::unique_ptr<sched::Timer>> faultTimers_;
};

}  // namespace sim::rq630
