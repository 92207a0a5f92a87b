#include "sim/air/delay_queue.h"

namespace sim {

void DelayQueue::after(sched::Nanos delay, std::function<void()> work) {
    const sched::Nanos at = sched::Scheduler::current().now() + (delay < 0 ? 0 : delay);
    due_.emplace(std::make_pair(at, ++seq_), std::move(work));
    arm();
}

void DelayQueue::clear() {
    due_.clear();
    timer_.cancel();
}

void DelayQueue::arm() {
    if (due_.empty()) {
        timer_.cancel();
        return;
    }
    const sched::Nanos wait = due_.begin()->first.first - sched::Scheduler::current().now();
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
    arm();
}

}  // namespace sim
