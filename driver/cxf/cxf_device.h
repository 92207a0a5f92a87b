// What the control layer needs of the adapter's USB half: one record
// request, the diagnostic-frame send and the board-information descriptor.
// The driver's USB device provides it; tests plug in a peer of their own.
#pragma once

#include <cstdint>
#include <span>

#include "adapter/shared/ltv.h"

class CxfDevice {
  public:
    virtual ~CxfDevice() = default;

    // One record request, passive level, waiting for the answer. A put
    // passes the value words and no answer. A get passes parameter words (or
    // none) and the answer record, whose length() on entry is the caller's
    // room in words; on 0 it holds the answer (type and words, an empty
    // answer as {1, type}), on 8 the answer cut to that room. Results: 0, 4
    // time-out, 5 no adapter, 6 busy, 8 length.
    virtual uint16_t request(uint16_t type, std::span<const uint16_t> data, LTV* answer) = 0;

    // Queues the bytes as a diagnostic frame; 0 when queued, else 6 (or 8
    // for more than the message can carry).
    virtual uint16_t sendDiag(std::span<const uint8_t> bytes) = 0;

    // The board-information descriptor as the bridge returned it: a 16-bit
    // byte count, then records back to back. Empty when the board has none.
    virtual std::span<const uint8_t> boardInfo() const = 0;
};
