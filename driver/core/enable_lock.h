// Serializes the enables of one adapter: initialization, the reset worker,
// apply requests and the relay's callers may all re-initialize the card.
// Passive level only; held across the adapter's record requests.
#pragma once

#include "driver/core/ql_adapter.h"

void initEnableLock(QLAdapter& adapter);

class EnableGuard {
  public:
    explicit EnableGuard(QLAdapter& adapter);
    ~EnableGuard();
    EnableGuard(const EnableGuard&) = delete;
    EnableGuard& operator=(const EnableGuard&) = delete;

  private:
    QLAdapter& adapter_;
};
