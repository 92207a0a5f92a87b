#include "sim/air/delay_queue.h"

namespace sim {

void DelayQueue::after(sched::Nanos delay, std::function<void()> work) {
    const sched::Nanos now = sched::Scheduler::current().now();
    due_.emplace(std::make_pair(now + (delay < 0 ? 0 : delay), ++seq_), std::move(work));
    arm(now);
}

void DelayQueue::clear() {
    due_.clear();
    timer_.cancel();
}

// now: the clock as the caller has just read it.
void DelayQueue::arm(sched::Nanos now) {
    if (due_.empty()) {
        timer_.cancel();
        return;
    }
    const sched::Nanos wait = due_.begin()->first.first - now;
    timer_.set(
        wait, [this] { fire(); }, sched::Level::Dispatch, 0, "sim-delay");
}

void DelayQueue::fire() {
    const sched::Nanos now = sched::Scheduler::current().now();
    // Work may queue more work; take one item at a time.
    while (!due_.empty() && due_.begin()->first.first <= now) {
        auto work = std::move(due_.begin()->second);
        due_.erase(due_.begin());
        work();
    }
    if (due_.empty())
        timer_.cancel();
    else
        arm(sched::Scheduler::current().now());
}

}  // namespace sim
