// What the adapter's USB device calls above itself, routed to the upper
// edge's frame path and deferred timer, the core's deferred work and the
// control block's ring, link status and tallies, each found through the
// instance table so that a layer already gone at halt is skipped; and what
// the core calls above itself, routed to the upper edge's record.
#pragma once

#include "driver/core/upper.h"
#include "driver/usb/upper.h"

struct UNAdapter;

class UpperLayers final : public USBUpperLayers, public QLUpperEdge {
  public:
    void bind(UNAdapter* adapter) { adapter_ = adapter; }

    void sendAccounting(int32_t count) override;
    bool receiveFrame(USBMessage* message) override;
    void requestTimer() override;
    void deferredWork() override;
    void queueRecord(uint16_t type, std::span<const uint8_t> data) override;
    void setLinkStatus(uint16_t value) override;
    void addTallies(std::span<const uint32_t, 23> counters) override;

    bool initialized() const override;
    uint16_t instanceNumber() const override;
    void queueMediaStatus(volatile kern::LONG* mediaState, kern::NDIS_STATUS status,
                          bool always) override;
    bool resetDone() override;

  private:
    UNAdapter* adapter_ = nullptr;
};
