// The simulated CPU shared by every stand-in.
//
// Every task is a fiber on the one thread that drives the scheduler; a task
// that waits switches back to that thread in user mode. Only outside calls
// run on real threads of their own.
//
// Rules the callers may rely on:
// - Every context of execution (an NDIS handler call, a timer or DPC, a work
//   item, a tool's thread, a dialog's message loop) is a task. Exactly one task
//   runs at a time; it runs until it waits (an Event, a sleep, Scheduler::outside).
//   The next task is then picked in a fixed order: ready dispatch-level tasks
//   first, then passive ones, each in the order they became ready.
// - All scheduler state is owned by whoever runs (a task, or the thread driving
//   run()). Only post() and stop() may be called from other threads.
// - Outside input on descriptors (watch(), waitIo()) is waited for by the
//   driving thread itself, beside the next deadline. On the simulated clock
//   time does not move while an outside call runs or a task waits on a
//   descriptor; watched descriptors are looked at whenever nothing is ready.
// - On the simulated clock, time moves only when nothing is ready: it jumps to
//   the next deadline. A run is the same every time. On the real clock the
//   driving thread sleeps until the next deadline or outside input.
// - Levels: waiting at dispatch level, taking a spin lock the task already
//   holds, or releasing one it does not hold is reported at once through the
//   fault handler (by default: message and abort). The call then goes on as
//   if it had been allowed (a second acquire does not deadlock).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sched {

using Nanos = int64_t;
inline constexpr Nanos kInfinite = -1;
constexpr Nanos ms(int64_t v) {
    return v * 1'000'000;
}
constexpr Nanos us(int64_t v) {
    return v * 1'000;
}
constexpr Nanos seconds(int64_t v) {
    return v * 1'000'000'000;
}

enum class Level : uint8_t { Passive = 0, Dispatch = 2 };

struct TaskState;
class Scheduler;

// The part of a task's record that a spin lock reads inline on every
// acquire and release: its level.
struct TaskHead {
    Level level = Level::Passive;
};

namespace detail {
// The task running on this thread, null outside any task. The library is
// loaded with the program, so the fixed model spares a module's lookup.
extern constinit __attribute__((tls_model("initial-exec"))) thread_local TaskHead* running;
// Outside any task: the driving thread's stand-in (aborts without a scheduler).
[[gnu::noinline]] TaskHead* drivingHead();
inline TaskHead* holderHead() {
    if (TaskHead* t = running) [[likely]]
        return t;
    return drivingHead();
}
}  // namespace detail

// A task's name is a literal, or text that outlives the task: it is kept as
// given, not copied, since a task is made for every DPC, timer and request.
struct TaskOptions {
    const char* name = "task";
    Level level = Level::Passive;
};

// Signalled state with waiters, as kernel and Win32 events. set() and reset()
// may be called at any level from a task; wait() only at passive level.
class Event {
  public:
    enum class Kind { AutoReset, Manual };
    explicit Event(Kind kind = Kind::AutoReset, bool signaled = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();  // wakes all waiters (manual) or one (auto-reset, which then clears)
    void reset();
    bool isSet() const { return signaled_; }
    // Returns false when the time-out passed first. A zero time-out polls.
    bool wait(Nanos timeout = kInfinite);

  private:
    friend class Scheduler;
    Kind kind_;
    bool signaled_;
    // The waiters in the order they came, linked through their task
    // records (a task waits on one event at a time): waiting allocates
    // nothing.
    TaskState* firstWaiter_ = nullptr;
    TaskState* lastWaiter_ = nullptr;
    void addWaiter(TaskState* t);
    TaskState* takeWaiter();
    void removeWaiter(TaskState* t);
};

// One-shot or periodic timer whose routine runs as a new task at the given
// level (Dispatch for DPC-style routines). Destroying the timer cancels it; a
// routine already started runs to its end.
class Timer {
  public:
    Timer() = default;
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Arms (or re-arms) the timer: due is relative to now, period 0 means once.
    // The name as a task's (TaskOptions).
    void set(Nanos due, std::function<void()> routine, Level level = Level::Dispatch,
             Nanos period = 0, const char* name = "timer");
    // True when the timer was pending and is now cancelled.
    bool cancel();
    bool pending() const { return pending_; }

  private:
    friend class Scheduler;
    Scheduler* owner_ = nullptr;
    bool pending_ = false;
    uint64_t seq_ = 0;
    Nanos deadline_ = 0;
    Nanos period_ = 0;
    Level level_ = Level::Dispatch;
    const char* name_ = "timer";
    std::function<void()> routine_;
};

// Spin lock with the level rules of the kernel: acquire raises to dispatch
// level and release restores the level given back.
class SpinLock {
  public:
    // Inline, as a driver takes its locks dozens of times per request; the
    // faults lie out of line.
    Level acquire() {
        TaskHead* self = detail::holderHead();
        if (owner_) [[unlikely]]
            return acquireHeld(self);
        const Level old = self->level;
        // Raising to dispatch level never lowers it: no check needed.
        self->level = Level::Dispatch;
        owner_ = self;
        return old;
    }
    void release(Level old) {
        TaskHead* self = detail::holderHead();
        if (owner_ != self || old > self->level) [[unlikely]] {
            releaseFaulty(self, old);
            return;
        }
        owner_ = nullptr;
        self->level = old;
    }
    bool heldByCurrent() const;

  private:
    // The faults' paths, apart so that the inline paths stay short.
    [[gnu::cold, gnu::noinline]] Level acquireHeld(TaskHead* self);
    [[gnu::cold, gnu::noinline]] void releaseFaulty(TaskHead* self, Level old);
    TaskHead* owner_ = nullptr;
};

class Scheduler {
  public:
    enum class Clock { Simulated, Real };
    using FaultHandler = std::function<void(const std::string&)>;

    explicit Scheduler(Clock clock = Clock::Simulated);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // The scheduler of the running task, else the one bound to this thread
    // (the constructing thread is bound). Aborts when there is none.
    static Scheduler& current();
    static Scheduler* currentOrNull();
    Clock clock() const { return clock_; }

    // From a task or the driving thread: a new task, ready at once.
    void spawn(std::function<void()> body, TaskOptions options = {});
    // From any thread: a new task, picked up as soon as the scheduler looks.
    void post(std::function<void()> body, TaskOptions options = {});

    // Driving, from the thread that owns the scheduler, outside any task.
    // run(): simulated, until nothing is ready, nothing is due and no outside
    // call is running; real, until stop().
    void run();
    // Until now() has moved on by d (simulated: jumps through the deadlines).
    void runFor(Nanos d);
    // Until done() holds (checked whenever nothing is ready), the limit has
    // passed, or (simulated) nothing is left to happen. Returns done().
    bool runUntil(const std::function<bool()>& done, Nanos limit = kInfinite);
    // Spawns body and runs until it has finished.
    void runTask(std::function<void()> body, TaskOptions options = {});
    void stop();  // any thread

    // Time since the scheduler started, on its clock.
    Nanos now() const;
    // Calendar time (Unix epoch, ns): base plus now() on the simulated clock,
    // the system's own on the real clock.
    int64_t calendarNow() const;
    void setCalendarBase(int64_t unixNanos) { calendarBase_ = unixNanos; }

    // In a task only.
    static void sleep(Nanos d);
    static void yield();
    static Level level();
    static Level raiseLevel(Level to);  // returns the old level
    static void lowerLevel(Level to);
    static bool inTask();
    static std::string taskName();
    // Runs fn (which must not touch scheduler state) without holding the CPU,
    // so that other tasks go on while it blocks on real outside I/O.
    // fn runs on a thread of its own and sees the task's task-local words.
    static void outside(const std::function<void()>& fn);

    // Readiness of a descriptor, in the bits of poll(2).
    static constexpr uint32_t kReadable = 0x001;
    static constexpr uint32_t kWritable = 0x004;
    // Calls ready(events) on the driving thread, outside any task, whenever
    // fd is ready for one of events (hang-ups and errors count as both). It
    // may spawn tasks, arm timers and change or end watches, its own too, but
    // not wait. Events 0 pauses the watch. From a task or the driving thread.
    using WatchId = uint64_t;
    WatchId watch(int fd, uint32_t events, std::function<void(uint32_t)> ready);
    void setWatchEvents(WatchId id, uint32_t events);
    void unwatch(WatchId id);
    // In a task: waits until fd is ready for one of events; false when the
    // time-out passed first.
    static bool waitIo(int fd, uint32_t events, Nanos timeout = kInfinite);
    // A word of per-task storage (the last error, for one), zero when a task
    // starts. Outside any task: the driving thread's own, else the thread's.
    static constexpr unsigned kTaskLocalSlots = 4;
    static uint64_t& taskLocal(unsigned slot);
    // Who holds which words, so that no two share one.
    static constexpr unsigned kLastErrorSlot = 0;
    static constexpr unsigned kAddressTextSlot = 1;  // and the next: 16 bytes of text
    // A pointer of per-task storage named by the address of a key of the
    // caller's own, null when a task starts; outside any task as taskLocal.
    static constexpr unsigned kTaskPointers = 8;
    static void*& taskPointer(const void* key);

    void setFaultHandler(FaultHandler handler) { faultHandler_ = std::move(handler); }
    void fault(const std::string& what);
    uint64_t faultCount() const { return faults_; }
    // Tasks that never finished when the scheduler was destroyed.
    uint64_t abandonedTasks() const { return abandoned_; }

  private:
    friend class Event;
    friend class Timer;
    friend class SpinLock;
    struct Impl;

    static TaskState* holder();  // the running task, or the driving thread's stand-in
    friend TaskHead* detail::drivingHead();
    void armTimer(Timer* t);
    void disarmTimer(Timer* t);
    void block(TaskState* self, Nanos timeout);
    void makeReady(TaskState* t);

    Clock clock_;
    int64_t calendarBase_;
    uint64_t faults_ = 0;
    uint64_t abandoned_ = 0;
    FaultHandler faultHandler_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sched
