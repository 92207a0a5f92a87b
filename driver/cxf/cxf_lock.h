// The two locks of the control layer. The ring is written by the transport's
// DPC worker while the private request reads it on a passive path, so it
// takes a spin lock; a download waits for answers, so downloads of several
// adapters take a passive-level mutex, one for the whole driver.
#pragma once

#include "platform/sched/scheduler.h"

class RingLock {
  public:
    void acquire() { old_ = lock_.acquire(); }
    void release() { lock_.release(old_); }

  private:
    sched::SpinLock lock_;
    sched::Level old_ = sched::Level::Passive;
};

class RingGuard {
  public:
    explicit RingGuard(RingLock& lock) : lock_(lock) { lock_.acquire(); }
    ~RingGuard() { lock_.release(); }
    RingGuard(const RingGuard&) = delete;
    RingGuard& operator=(const RingGuard&) = delete;

  private:
    RingLock& lock_;
};

// Held for a whole download; waiting needs passive level.
class DownloadMutexGuard {
  public:
    DownloadMutexGuard();
    ~DownloadMutexGuard();
    DownloadMutexGuard(const DownloadMutexGuard&) = delete;
    DownloadMutexGuard& operator=(const DownloadMutexGuard&) = delete;
};
