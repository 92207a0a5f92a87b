// What the core calls above itself: the upper edge's reset, media-status
// queue and state of its adapter. The upper edge implements it for its
// adapter and leaves it in the instance table; tests supply their own.
#pragma once

#include <cstdint>

#include "platform/kernel/ndis.h"

class QLUpperEdge {
  public:
    virtual ~QLUpperEdge() = default;

    // True from the end of a successful initialization until halt begins.
    // Any level.
    virtual bool initialized() const = 0;
    // The lowest number no other running adapter has (it names the trace
    // file). Passive level, during initialization.
    virtual uint16_t instanceNumber() const = 0;
    // UNQueueMediaStatus: *mediaState becomes status, which reaches NDIS
    // through the deferred timer when it differs from the state before, or
    // always. Any level up to dispatch.
    virtual void queueMediaStatus(volatile kern::LONG* mediaState, kern::NDIS_STATUS status,
                                  bool always) = 0;
    // UNResetDone: a poll of the reset in progress from the core tick, true
    // when NDIS may be told it completed. Dispatch level, in the deferred
    // timer.
    virtual bool resetDone() = 0;
};
