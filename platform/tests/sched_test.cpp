/*
 * Runs small sets of tasks, timers, events, spin locks and sockets on a scheduler and checks what
 * happened, in what order and at what scheduler time. The usual path is a local Scheduler, tasks
 * added with spawn or runTask, a call that drives them, and then a comparison of what they logged.
 * Tasks and callbacks write to locals of the test by reference, so those locals must outlive the
 * tasks. With the default clock time is simulated and expected times are exact; the tests on the
 * real clock check only order, outcomes and lower bounds.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/sched/scheduler.h"

using namespace sched;

namespace {

// The handler keeps a pointer to this recorder, so it must stay in place for as long as the
// scheduler may report a fault. A copy would not receive any.
struct FaultRecorder {
    std::vector<std::string> faults;
    explicit FaultRecorder(Scheduler& s) {
        s.setFaultHandler([this](const std::string& f) { faults.push_back(f); });
    }
};

// The worker logs at 300, 600 and 900 ms and the timer at 500. The worker then sets go, and the
// main task wakes at 900 without the clock moving further.
std::vector<std::string> runScenario() {
    Scheduler s;
    std::vector<std::string> log;
    Event go;
    Timer tick;
    s.runTask([&] {
        int ticks = 0;
        tick.set(
            ms(500),
            [&] {
                log.push_back("tick@" + std::to_string(s.now() / ms(1)));
                ++ticks;
            },
            Level::Dispatch, ms(500));
        Scheduler::current().spawn([&] {
            for (int i = 0; i < 3; ++i) {
                Scheduler::sleep(ms(300));
                log.push_back("worker@" + std::to_string(s.now() / ms(1)));
            }
            go.set();
        });
        go.wait();
        log.push_back("main woke@" + std::to_string(s.now() / ms(1)));
        // The callback counts in ticks, a local of this task, so the timer must be stopped before
        // the task returns. The next tick would be due at 1000.
        tick.cancel();
    });
    return log;
}

}  // namespace

TEST(Scheduler, RunsTheSameWayEveryTime) {
    const auto first = runScenario();
    EXPECT_EQ(first, (std::vector<std::string>{"worker@300", "tick@500", "worker@600", "worker@900",
                                               "main woke@900"}));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(runScenario(), first);
}

TEST(Scheduler, TimeJumpsToTheNextDeadlineWithoutWallTime) {
    Scheduler s;
    const auto wallStart = std::chrono::steady_clock::now();
    s.runTask([&] {
        for (int i = 0; i < 6; ++i) Scheduler::sleep(ms(1500));
    });
    EXPECT_EQ(s.now(), ms(9000));
    EXPECT_LT(std::chrono::steady_clock::now() - wallStart, std::chrono::seconds(2));
    // With no task left to run, the clock still moves on by the full span: 9000 + 60000 = 69000
    // ms.
    s.runFor(seconds(60));
    EXPECT_EQ(s.now(), ms(69000));
}

TEST(Scheduler, WaitWithTimeOut) {
    Scheduler s;
    Event never(Event::Kind::Manual);
    Event later;
    bool first = true, second = false;
    s.runTask([&] {
        first = never.wait(ms(100));
        Scheduler::current().spawn([&] {
            Scheduler::sleep(ms(50));
            later.set();
        });
        // The first wait used up 100 ms and the set comes 50 ms into this one, so the clock ends
        // at 150. The unused rest of the time-out must not carry it on to 200.
        second = later.wait(ms(100));
    });
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(s.now(), ms(150));
}

TEST(Scheduler, AutoResetWakesOneManualWakesAll) {
    Scheduler s;
    Event autoEv(Event::Kind::AutoReset), manual(Event::Kind::Manual);
    int autoWoken = 0, manualWoken = 0;
    for (int i = 0; i < 3; ++i) {
        s.spawn([&] {
            if (autoEv.wait(ms(10))) ++autoWoken;
        });
        s.spawn([&] {
            if (manual.wait(ms(10))) ++manualWoken;
        });
    }
    s.spawn([&] {
        autoEv.set();
        manual.set();
    });
    s.run();
    // The one set of autoEv lets a single waiter through and is used up by it, so the other two
    // time out at 10 ms. The manual event lets all three through and stays set.
    EXPECT_EQ(autoWoken, 1);
    EXPECT_EQ(manualWoken, 3);
    EXPECT_FALSE(autoEv.isSet());
    EXPECT_TRUE(manual.isSet());
}

// B times out from the middle of the line and D from its end; E comes
// after them: the sets wake A, C and E, in that order.
TEST(Scheduler, WaitersWakeInTheOrderTheyCameAndThoseTimedOutLeaveTheLine) {
    Scheduler s;
    Event ev(Event::Kind::AutoReset);
    std::vector<std::string> log;
    auto waiter = [&](std::string name, Nanos timeout, Nanos after = 0) {
        // The three parameters are captured by value because they are gone when waiter returns,
        // before s.run() starts the task.
        s.spawn([&, name, timeout, after] {
            if (after) Scheduler::sleep(after);
            log.push_back(name + (ev.wait(timeout) ? " woken" : " timed out"));
        });
    };
    waiter("A", kInfinite);
    waiter("B", ms(5));
    waiter("C", kInfinite);
    waiter("D", ms(6));
    // Joins at 8 ms, when B has left at 5 and D at 6, so the line is then A, C, E. The sets begin
    // at 10 ms.
    waiter("E", kInfinite, ms(8));
    s.spawn([&] {
        Scheduler::sleep(ms(10));
        for (int i = 0; i < 3; ++i) {
            ev.set();
            // Gives the woken waiter its turn to log before the next set.
            Scheduler::yield();
        }
    });
    s.run();
    EXPECT_EQ(log, (std::vector<std::string>{"B timed out", "D timed out", "A woken", "C woken",
                                             "E woken"}));
    EXPECT_FALSE(ev.isSet());
}

// The passive task is spawned first and still runs second: level goes before order of arrival.
TEST(Scheduler, DispatchLevelTasksRunFirst) {
    Scheduler s;
    std::vector<std::string> order;
    s.spawn([&] { order.push_back("passive"); });
    s.spawn([&] { order.push_back("dpc"); }, {"dpc", Level::Dispatch});
    s.run();
    EXPECT_EQ(order, (std::vector<std::string>{"dpc", "passive"}));
}

TEST(Scheduler, LevelFaultsAreReportedAtOnce) {
    struct Case {
        const char* name;
        std::function<void()> body;
        const char* fault;
    };
    // Shared by all the cases, so a body that takes the lock has to let it go even after its
    // fault, or the next case would not start with a free lock.
    SpinLock lock;
    Event ev;
    const Case cases[] = {
        {"wait at dispatch",
         [&] {
             Level old = lock.acquire();
             ev.wait(ms(1));
             lock.release(old);
         },
         "wait at dispatch level"},
        {"sleep at dispatch",
         [&] {
             Level old = lock.acquire();
             Scheduler::sleep(ms(1));
             lock.release(old);
         },
         "sleep at dispatch level"},
        {"lock twice",
         [&] {
             Level old = lock.acquire();
             // The level returned here is dropped; the release below uses the one from the first
             // acquire, which is the level before the lock was taken.
             lock.acquire();
             lock.release(old);
         },
         "spin lock acquired twice"},
        {"release unheld", [&] { lock.release(Level::Passive); }, "does not hold it"},
        {"release above the level",
         [&] {
             lock.acquire();
             // Brings the level down by hand while the lock is held, so that releasing to Dispatch
             // would mean going up. A release may only lower the level or keep it.
             Scheduler::lowerLevel(Level::Passive);
             lock.release(Level::Dispatch);
         },
         "lowering the level to above the current one"},
    };
    for (const Case& c : cases) {
        Scheduler s;
        FaultRecorder rec(s);
        s.runTask(c.body);
        // Exactly one, so a fault must not bring others after it when the body goes on to release
        // the lock.
        ASSERT_EQ(rec.faults.size(), 1u) << c.name;
        EXPECT_NE(rec.faults[0].find(c.fault), std::string::npos)
            << c.name << ": " << rec.faults[0];
    }
}

TEST(Scheduler, SpinLockRaisesAndRestoresTheLevel) {
    Scheduler s;
    SpinLock lock;
    s.runTask([&] {
        EXPECT_EQ(Scheduler::level(), Level::Passive);
        Level old = lock.acquire();
        EXPECT_EQ(Scheduler::level(), Level::Dispatch);
        EXPECT_TRUE(lock.heldByCurrent());
        lock.release(old);
        EXPECT_EQ(Scheduler::level(), Level::Passive);
    });
}

TEST(Scheduler, ASpinLockTakenFromAnotherTaskIsAFaultAndGoesToTheTaker) {
    Scheduler s;
    FaultRecorder rec(s);
    SpinLock lock;
    bool heldByTaker = false;
    // This task never releases the lock: by the time its sleep ends, the other task has taken it
    // over.
    s.spawn([&] {
        lock.acquire();
        Scheduler::lowerLevel(Level::Passive);  // so that it may sleep holding it
        Scheduler::sleep(ms(1));
    });
    s.spawn([&] {
        // Reported as a fault, yet the lock changes hands, so the release below is by the holder
        // and adds no second fault.
        const Level old = lock.acquire();
        heldByTaker = lock.heldByCurrent();
        lock.release(old);
    });
    s.run();
    EXPECT_TRUE(heldByTaker);
    ASSERT_EQ(rec.faults.size(), 1u);
    EXPECT_NE(rec.faults[0].find("another task holds it"), std::string::npos) << rec.faults[0];
}

TEST(Scheduler, PeriodicTimerKeepsItsCadenceAndCancelStopsIt) {
    Scheduler s;
    Timer t;
    std::vector<Nanos> at;
    s.runTask([&] {
        t.set(
            ms(500), [&] { at.push_back(s.now()); }, Level::Dispatch, ms(500));
    });
    // The end of the span counts as inside it: the tick due at exactly 2000 ms still fires, making
    // four.
    s.runFor(ms(2000));
    EXPECT_EQ(at, (std::vector<Nanos>{ms(500), ms(1000), ms(1500), ms(2000)}));
    // True because a periodic timer is still armed after firing; the second call finds nothing to
    // cancel.
    EXPECT_TRUE(t.cancel());
    EXPECT_FALSE(t.cancel());
    s.run();
    EXPECT_EQ(at.size(), 4u);
}

TEST(Scheduler, OutsideCallLetsOtherTasksRunAndPostedTasksArrive) {
    Scheduler s;
    std::vector<std::string> order;
    std::atomic<bool> release{false};
    s.spawn([&] {
        // Ends only when a posted task sets release, and that task is posted from a thread the
        // second task starts. If the outside call held up the scheduler, run would never return.
        Scheduler::outside([&] {
            while (!release.load()) std::this_thread::yield();
        });
        order.push_back("outside done");
    });
    s.spawn([&] {
        order.push_back("other ran");
        std::thread([&s, &release] { s.post([&release] { release = true; }); }).detach();
    });
    s.run();
    EXPECT_EQ(order, (std::vector<std::string>{"other ran", "outside done"}));
}

TEST(Scheduler, RealClockSleepsUntilTheDeadline) {
    Scheduler s(Scheduler::Clock::Real);
    const auto start = std::chrono::steady_clock::now();
    s.runTask([] { Scheduler::sleep(ms(20)); });
    // Only a lower bound, since a real sleep may overrun by any amount.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

// A timer due at once goes before one due later, and the later one does
// not fire before its time.
TEST(Scheduler, RealClockTimersDueAtOnceGoFirstAndNoneEarly) {
    Scheduler s(Scheduler::Clock::Real);
    Timer later, now;
    std::vector<std::string> order;
    Nanos setAt = 0, firedAt = 0;
    s.runTask([&] {
        // Read before the timer is set, so the deadline cannot lie earlier than setAt + 2 ms.
        setAt = s.now();
        later.set(ms(2), [&] {
            firedAt = s.now();
            order.push_back("later");
        });
        now.set(0, [&] { order.push_back("now"); });
        // Outlasts the 2 ms timer, so that both callbacks have run when runTask returns.
        Scheduler::sleep(ms(3));
    });
    EXPECT_EQ(order, (std::vector<std::string>{"now", "later"}));
    EXPECT_GE(firedAt - setAt, ms(2));
}

TEST(Scheduler, CalendarFollowsTheSimulatedClock) {
    Scheduler s;
    const int64_t start = s.calendarNow();
    s.runTask([] { Scheduler::sleep(seconds(3600)); });
    EXPECT_EQ(s.calendarNow() - start, seconds(3600));
}

TEST(Scheduler, OutsideCallsSeeTheirTasksOwnWords) {
    Scheduler s;
    // Only its address is passed, as the key of the pointer slot.
    static const char key = 0;
    uint64_t seenA = 0, seenB = 0;
    void* pointerA = nullptr;
    int mine = 1;
    s.spawn([&] {
        Scheduler::taskLocal(1) = 11;
        Scheduler::taskPointer(&key) = &mine;
        Scheduler::outside([&] {
            seenA = Scheduler::taskLocal(1);
            pointerA = Scheduler::taskPointer(&key);
        });
    });
    // Reads the same slot 1 that the first task set to 11; a task that has written nothing there
    // gets 0.
    s.spawn([&] { seenB = Scheduler::taskLocal(1); });
    s.run();
    EXPECT_EQ(seenA, 11u);
    EXPECT_EQ(pointerA, &mine);
    EXPECT_EQ(seenB, 0u);
}

// Owns both descriptors and closes them, so a copy would close them twice. EXPECT does not stop
// the test if the pair cannot be made.
struct SocketPair {
    int fd[2] = {-1, -1};
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd), 0); }
    ~SocketPair() {
        ::close(fd[0]);
        ::close(fd[1]);
    }
};

TEST(Scheduler, WatchedDescriptorsAreCalledOnTheDrivingThreadUntilUnwatched) {
    Scheduler s;
    SocketPair p;
    std::vector<std::string> log;
    // Declared ahead of the watch because the callback needs it to unwatch itself.
    Scheduler::WatchId id = 0;
    id = s.watch(p.fd[0], Scheduler::kReadable, [&](uint32_t events) {
        char c = 0;
        // Takes one byte of the two, so the descriptor is still readable and the callback comes
        // again for 'b'. The task spawned by the first call runs in between.
        EXPECT_EQ(::read(p.fd[0], &c, 1), 1);
        log.push_back(std::string("read ") + c + (Scheduler::inTask() ? " in a task" : ""));
        if (c == 'b') s.unwatch(id);
        s.spawn([&log] { log.push_back("spawned"); });
    });
    ASSERT_EQ(::write(p.fd[1], "ab", 2), 2);
    s.run();
    // Nothing watches the descriptor any more, so 'c' stays unread and the log does not grow.
    ASSERT_EQ(::write(p.fd[1], "c", 1), 1);
    s.run();
    EXPECT_EQ(log, (std::vector<std::string>{"read a", "spawned", "read b", "spawned"}));
}

TEST(Scheduler, TaskWaitsOnADescriptorWhileOthersRun) {
    Scheduler s(Scheduler::Clock::Real);
    SocketPair p;
    std::vector<std::string> order;
    bool ready = false, timedOut = true;
    s.spawn([&] {
        // Gives up at 20 ms, as the writer sends nothing before 40 ms. The second wait on the same
        // descriptor then shows that a timed-out wait can be followed by a good one.
        timedOut = !Scheduler::waitIo(p.fd[0], Scheduler::kReadable, ms(20));
        ready = Scheduler::waitIo(p.fd[0], Scheduler::kReadable, seconds(10));
        order.push_back("reader");
    });
    s.spawn([&] {
        Scheduler::sleep(ms(40));
        order.push_back("writer");
        EXPECT_EQ(::write(p.fd[1], "x", 1), 1);
    });
    // The 10 seconds only keep a failure from hanging; the run stops as soon as both tasks have
    // logged.
    ASSERT_TRUE(s.runUntil([&] { return order.size() == 2; }, seconds(10)));
    EXPECT_TRUE(timedOut);
    EXPECT_TRUE(ready);
    EXPECT_EQ(order, (std::vector<std::string>{"writer", "reader"}));
}
