// The control layer's view of the adapter: its record requests, diagnostic
// frames and board records, through this adapter's USB device.
#pragma once

#include "driver/cxf/cxf_device.h"
#include "driver/usb/requests.h"

class USBCxfDevice final : public CxfDevice {
  public:
    explicit USBCxfDevice(USBDevice* device = nullptr) : device_(device) {}
    // The device the requests go to (none: every request answers 5).
    void attach(USBDevice* device) { device_ = device; }

    uint16_t request(uint16_t type, std::span<const uint16_t> data, LTV* answer) override {
        return USBRequest(device_, type, data, answer);
    }
    uint16_t sendDiag(std::span<const uint8_t> bytes) override {
        return USBSendDiag(device_, bytes);
    }
    std::span<const uint8_t> boardInfo() const override { return USBBoardInfo(device_); }

  private:
    USBDevice* device_;
};
