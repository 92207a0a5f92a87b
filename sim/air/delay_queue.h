// Work that happens a while from now, in the order it falls due, on the
// machine's simulated CPU. One timer serves the whole queue.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "platform/sched/scheduler.h"

namespace sim {

class DelayQueue {
  public:
    DelayQueue() = default;
    DelayQueue(const DelayQueue&) = delete;
    DelayQueue& operator=(const DelayQueue&) = delete;
    ~DelayQueue() { timer_.cancel(); }

    void after(sched::Nanos delay, std::function<void()> work);
    void clear();
    size_t size() const { return due_.size(); }

  private:
    void fire();
    void arm(sched::Nanos now);
    std::map<std::pair<sched::Nanos, uint64_t>, std::function<void()>> due_;
    uint64_t seq_ = 0;
    sched::Timer timer_;
};

}  // namespace sim
