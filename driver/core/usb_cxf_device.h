// The control layer's way to the adapter: its record requests, diagnostic
// frames and board information go to the adapter's USB device, which it
// finds through the instance table at each call, so that after halt has
// cleared the device a late caller gets "no adapter" instead of a freed one.
#pragma once

#include <cstdint>
#include <span>

#include "driver/cxf/cxf_device.h"

struct IFB;

class UsbCxfDevice final : public CxfDevice {
  public:
    void bind(const IFB* ifb) { ifb_ = ifb; }

    uint16_t request(uint16_t type, std::span<const uint16_t> data, LTV* answer) override;
    uint16_t sendDiag(std::span<const uint8_t> bytes) override;
    std::span<const uint8_t> boardInfo() const override;

  private:
    const IFB* ifb_ = nullptr;
};
