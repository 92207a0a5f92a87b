// The BSSID hold: taken by the 802.11 BSSID query and by the 802.11 sets
// that change what the card associates with, for the time they talk to the
// card. On Windows 98 and ME the relay calls in on a tool's thread beside
// NDIS's own requests; the hold is what keeps them apart. Taken by atomic
// test-and-set; released when the guard goes.
#pragma once

#include "driver/core/ql_adapter.h"

class BssidHold {
  public:
    explicit BssidHold(QLAdapter& adapter)
        : adapter_(adapter),
          taken_(kern::InterlockedCompareExchange(&adapter.bssidHold, 1, 0) == 0) {}
    ~BssidHold() {
        if (taken_) kern::InterlockedExchange(&adapter_.bssidHold, 0);
    }
    BssidHold(const BssidHold&) = delete;
    BssidHold& operator=(const BssidHold&) = delete;

    // False: someone else holds it.
    bool taken() const { return taken_; }

  private:
    QLAdapter& adapter_;
    bool taken_;
};
