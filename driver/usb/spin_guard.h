// Holds a spin lock for one scope (raising to dispatch level).
#pragma once

#include "platform/kernel/wdm.h"

class SpinGuard {
  public:
    explicit SpinGuard(kern::KSPIN_LOCK& lock) : lock_(lock) {
        kern::KeAcquireSpinLock(&lock_, &old_);
    }
    ~SpinGuard() { kern::KeReleaseSpinLock(&lock_, old_); }
    SpinGuard(const SpinGuard&) = delete;
    SpinGuard& operator=(const SpinGuard&) = delete;

  private:
    kern::KSPIN_LOCK& lock_;
    kern::KIRQL old_ = 0;
};
