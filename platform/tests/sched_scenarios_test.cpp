// A thousand generated runs of the simulated CPU, each a mix of tasks that
// sleep, yield, wait with time-outs, set events, spawn, take spin locks and
// arm timers: every run told the same way each time it is run.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/sched/scheduler.h"

using namespace sched;

namespace {

// A small generator of our own, so that a seed means the same run everywhere.
struct Lcg {
    // The state wraps modulo 2^64 by unsigned arithmetic, which C++ defines alike on every
    // platform.
    uint64_t state;
    // Uses the top 31 bits of the state, since the low bits of such a generator repeat after short
    // periods. The result runs from 0 to below - 1, so below must not be zero.
    uint32_t next(uint32_t below) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(state >> 33) % below;
    }
};

struct GeneratedRun {
    std::deque<std::string> names;  // outlive the tasks and timers named by them
    Scheduler s;
    Lcg rng;
    std::string transcript;
    Event events[3] = {Event(Event::Kind::AutoReset), Event(Event::Kind::Manual),
                       Event(Event::Kind::AutoReset)};
    SpinLock lock;
    // Destroyed before s, and names last of all, because members go in the reverse of their order
    // here. Keep that order when adding members.
    std::vector<std::unique_ptr<Timer>> timers;
    int spawned = 0;

    explicit GeneratedRun(uint64_t seed) : rng{seed * 2654435761ULL + 1} {
        s.setFaultHandler([this](const std::string& f) { note("fault " + f); });
    }

    // A deque does not move its elements when it grows at the end, so pointers handed out earlier
    // stay valid. In a vector, short strings kept inside the string object would move.
    const char* name(std::string n) { return names.emplace_back(std::move(n)).c_str(); }

    void note(const std::string& what) {
        transcript +=
            std::to_string(s.now() / us(1)) + " " + Scheduler::taskName() + ": " + what + "\n";
    }

    // All tasks draw from the one rng, so the order in which they run decides who gets which
    // number. One switch out of order therefore changes the rest of the transcript.
    void worker(int steps) {
        for (int i = 0; i < steps; ++i) {
            switch (rng.next(7)) {
                case 0:
                    Scheduler::sleep(us(rng.next(5000)));
                    note("slept");
                    break;
                case 1:
                    Scheduler::yield();
                    note("yielded");
                    break;
                case 2: {
                    Event& e = events[rng.next(3)];
                    note(e.wait(us(rng.next(3000))) ? "woken" : "timed out");
                    break;
                }
                case 3:
                    events[rng.next(3)].set();
                    note("set");
                    break;
                case 4:
                    // Children run worker too and may spawn in turn; the shared count ends that
                    // after 12 in the whole run.
                    if (spawned < 12) {
                        const int n = ++spawned;
                        const int childSteps = int(rng.next(6));
                        s.spawn([this, childSteps] { worker(childSteps); },
                                {name("child " + std::to_string(n))});
                    }
                    break;
                case 5: {
                    const Level old = lock.acquire();
                    note("locked");
                    lock.release(old);
                    break;
                }
                case 6: {
                    // Kept until the run is destroyed, since a timer may fire after the worker
                    // that armed it is done.
                    auto& t = timers.emplace_back(std::make_unique<Timer>());
                    const int which = int(rng.next(3));
                    t->set(
                        us(rng.next(4000)),
                        [this, which] {
                            note("timer");
                            events[which].set();
                        },
                        Level::Dispatch, 0, name("timer " + std::to_string(timers.size())));
                    break;
                }
            }
        }
        note("done");
    }

    std::string play() {
        const int workers = 2 + int(rng.next(4));
        for (int w = 0; w < workers; ++w) {
            const int steps = 4 + int(rng.next(10));
            s.spawn([this, steps] { worker(steps); }, {name("worker " + std::to_string(w))});
        }
        // Up to here the workers are only queued: 2 to 5 of them, with 4 to 13 steps each.
        s.run();
        return transcript;
    }
};

}  // namespace

TEST(SchedulerScenarios, AThousandRunsBackToBackAreToldTheSameEachTime) {
    constexpr uint64_t kRuns = 1000;
    std::vector<std::string> first;
    first.reserve(kRuns);
    for (uint64_t seed = 0; seed < kRuns; ++seed) first.push_back(GeneratedRun(seed).play());
    // The runs differ from one another, so that sameness means something.
    EXPECT_NE(first[0], first[1]);
    // Each seed is replayed only after the whole first pass, so state left in the process by other
    // runs would show up as a difference.
    for (uint64_t seed = 0; seed < kRuns; ++seed) {
        const std::string again = GeneratedRun(seed).play();
        ASSERT_EQ(again, first[seed]) << "seed " << seed;
    }
}
