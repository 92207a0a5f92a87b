// What the USB transport calls above itself: the upper edge's frame
// accounting, received frames and deferred timer, the core's deferred work
// and the control layer's message ring, link status and tallies. The upper
// edge implements it for its adapter (the instance-table lookups behind it);
// tests supply their own.
#pragma once

#include <cstdint>
#include <span>

struct USBMessage;

class USBUpperLayers {
  public:
    virtual ~USBUpperLayers() = default;

    // UNSendAccounting: a count of 0 or more sets the frames in transit, a
    // negative one takes that many away. Any level up to dispatch.
    virtual void sendAccounting(int32_t count) = 0;
    // UNReceiveFrame: a received frame record (type 0x0701) in the message's
    // payload. True when the message was not taken (the transport releases
    // it); false when the upper edge keeps it and releases it later. DPC
    // worker, dispatch level.
    virtual bool receiveFrame(USBMessage* message) = 0;
    // UNRequestTimer: run the upper edge's deferred timer. Every tick,
    // passive level.
    virtual void requestTimer() = 0;
    // QLDeferredWork of the adapter's core. Every tick, passive level; it may
    // wait for record requests.
    virtual void deferredWork() = 0;
    // CXFQueueRecord of the adapter's control block: one record {length,
    // type, data} for the message ring, data as little-endian words
    // (length - 1 of them). Dispatch level; nothing when the adapter has no
    // control block.
    virtual void queueRecord(uint16_t type, std::span<const uint8_t> data) = 0;
    // IfbSetLinkStatus and IfbAddTallies. Dispatch level.
    virtual void setLinkStatus(uint16_t value) = 0;
    virtual void addTallies(std::span<const uint32_t, 23> counters) = 0;
};
