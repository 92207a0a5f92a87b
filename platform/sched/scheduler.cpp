// One task at a time: every task is a fiber switched in user mode on the
// thread that drives the scheduler. The driving loop picks the next ready
// task, switches to it and gets control back when the task waits or ends,
// so that whoever runs owns all scheduler state. Only the inbox (posted
// tasks, tasks back from outside calls, stop) is shared with other threads:
// it has a mutex and an eventfd that wakes the driving thread from its
// poll over the watched descriptors.
#include "platform/sched/scheduler.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sched/fiber_stacks.h"

namespace sched {

namespace ctx = boost::context;

static_assert(Scheduler::kReadable == POLLIN && Scheduler::kWritable == POLLOUT);

struct TaskState : TaskHead {
    enum class State { Free, Ready, Running, Waiting, Outside, Done };
    Scheduler* sched = nullptr;
    const char* name = "task";
    std::function<void()> body;
    State state = State::Free;
    Event* waitingOn = nullptr;
    TaskState* nextWaiter = nullptr;  // on waitingOn
    bool timedOut = false;
    bool hasDeadline = false;
    std::pair<Nanos, uint64_t> deadlineKey{};
    Scheduler::WatchId ioWatch = 0;
    uint64_t locals[Scheduler::kTaskLocalSlots] = {};
    std::pair<const void*, void*> pointers[Scheduler::kTaskPointers] = {};
    // Most tasks never touch their words: only those that did are cleared.
    bool localsUsed = false;
    bool retiring = false;  // the record's fiber is to end
    bool inBody = false;    // the task has begun and not ended
    ctx::fiber fiber;       // the task's own context while it does not run
    ctx::fiber back;        // the driving loop's, while it runs
    FiberStack stack;

    void start(Scheduler* s, std::function<void()>&& b, TaskOptions options) {
        sched = s;
        name = options.name ? options.name : "task";
        level = options.level;
        body.swap(b);
        state = State::Ready;
        waitingOn = nullptr;
        timedOut = hasDeadline = false;
        ioWatch = 0;
        if (localsUsed) {
            for (auto& l : locals) l = 0;
            for (auto& p : pointers) p = {};
            localsUsed = false;
        }
    }
};

namespace detail {
constinit __attribute__((tls_model("initial-exec"))) thread_local TaskHead* running = nullptr;
}  // namespace detail

namespace {
// The running task's whole record: every head is a task's.
inline TaskState* taskOnThread() {
    return static_cast<TaskState*>(detail::running);
}
__attribute__((tls_model("initial-exec"))) thread_local Scheduler* tlsBound = nullptr;
// 2003-06-02 09:00:00 UTC: a fixed calendar start keeps simulated runs identical.
constexpr int64_t kDefaultCalendarBase = 1054544400LL * 1'000'000'000LL;
// Tasks that never finished stay as they are for the rest of the process:
// unwinding their stacks would run their code after what it uses is gone.
std::mutex gAbandonedMutex;
std::vector<TaskState*>* gAbandoned = nullptr;
// While tasks run back to back, the watched descriptors are still looked at
// this often.
constexpr Nanos kBusyPollInterval = ms(1);
// Free task records that keep their fiber for the next task.
constexpr size_t kKeptFibers = 64;
// Slices run back to back between two readings of the real clock for due
// timers.
constexpr unsigned kSlicesPerClockRead = 8;
}  // namespace

// What other threads reach: outside calls coming back, posted tasks, stop.
// Shared with the threads of outside calls, which may outlive the scheduler
// when their call never returns.
struct Inbox {
    std::mutex mu;
    std::atomic<bool> flag{false};
    std::vector<std::pair<std::function<void()>, TaskOptions>> posted;
    std::vector<TaskState*> returned;
    int outsideCount = 0;
    bool stopRequested = false;
    int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    bool wakePending = false;  // wakeFd is readable
    std::vector<struct Helper*> idleHelpers;

    ~Inbox() { ::close(wakeFd); }
    // Under mu.
    void signal() {
        flag.store(true, std::memory_order_release);
        if (wakePending) return;
        const uint64_t one = 1;
        (void)!::write(wakeFd, &one, sizeof one);
        wakePending = true;
    }
    void clearWake() {
        if (!wakePending) return;
        uint64_t n;
        (void)!::read(wakeFd, &n, sizeof n);
        wakePending = false;
    }
};

// A real thread for outside calls, kept for the next one.
struct Helper {
    std::thread thread;
    std::mutex mu;
    std::condition_variable cv;
    const std::function<void()>* job = nullptr;
    TaskState* task = nullptr;
    bool exit = false;
};

struct Scheduler::Impl {
    struct Due {
        Timer* timer = nullptr;
        TaskState* task = nullptr;
    };
    struct Watch {
        int fd = -1;
        uint32_t events = 0;
        bool dead = false;
        std::function<void(uint32_t)> ready;
    };
    Scheduler* self;
    Nanos simNow = 0;
    // The real clock as last read: a reading costs about as much as a short
    // task, and what is due at once needs no new one.
    Nanos lastReading = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    uint64_t seq = 0;
    std::deque<TaskState*> readyDispatch, readyPassive;
    using Deadlines = std::map<std::pair<Nanos, uint64_t>, Due>;
    Deadlines deadlines;
    // Nodes of deadlines gone, kept for the next: the same few timers are
    // set over and over, and each set cost an allocation.
    static constexpr size_t kSpareDeadlines = 64;
    std::vector<Deadlines::node_type> spareDeadlines;
    std::vector<std::unique_ptr<TaskState>> records;
    std::vector<TaskState*> freeRecords;
    FiberStacks stacks;
    FiberStack drivingStack;  // for the sanitizer's view of the switches
    TaskState driverTask;     // the driving thread, for levels and spin locks
    std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>();
    std::vector<std::unique_ptr<Helper>> helpers;

    std::map<WatchId, Watch> watches;
    WatchId lastWatch = 0;
    bool watchesChanged = true;
    int dispatching = 0;
    std::vector<pollfd> pollSet;
    std::vector<WatchId> pollIds;
    int ioWaiters = 0;  // tasks in waitIo
    Nanos lastPoll = 0;
    unsigned slicesSincePoll = 0;
    unsigned slicesSinceClock = 0;

    TaskState* newTask(std::function<void()>&& body, TaskOptions options) {
        TaskState* t;
        if (!freeRecords.empty()) {
            t = freeRecords.back();
            freeRecords.pop_back();
        } else {
            records.push_back(std::make_unique<TaskState>());
            t = records.back().get();
        }
        t->start(self, std::move(body), options);
        return t;
    }

    void makeReady(TaskState* t) {
        t->state = TaskState::State::Ready;
        (t->level == Level::Dispatch ? readyDispatch : readyPassive).push_back(t);
    }

    void addDeadline(std::pair<Nanos, uint64_t> key, Due due) {
        if (spareDeadlines.empty()) {
            deadlines.emplace(key, due);
            return;
        }
        Deadlines::node_type node = std::move(spareDeadlines.back());
        spareDeadlines.pop_back();
        node.key() = key;
        node.mapped() = due;
        deadlines.insert(std::move(node));
    }

    void dropDeadline(Deadlines::iterator it) {
        if (spareDeadlines.size() < kSpareDeadlines)
            spareDeadlines.push_back(deadlines.extract(it));
        else
            deadlines.erase(it);
    }

    void dropDeadline(std::pair<Nanos, uint64_t> key) {
        if (auto it = deadlines.find(key); it != deadlines.end()) dropDeadline(it);
    }

    void clearDeadline(TaskState* t) {
        if (t->hasDeadline) {
            dropDeadline(t->deadlineKey);
            t->hasDeadline = false;
        }
    }

    void drainInbox() {
        if (!inbox->flag.load(std::memory_order_acquire)) return;
        std::vector<std::pair<std::function<void()>, TaskOptions>> p;
        std::vector<TaskState*> r;
        {
            std::lock_guard<std::mutex> lock(inbox->mu);
            p.swap(inbox->posted);
            r.swap(inbox->returned);
            inbox->flag.store(false, std::memory_order_release);
            inbox->clearWake();
        }
        for (auto& [body, options] : p) makeReady(newTask(std::move(body), std::move(options)));
        for (TaskState* t : r) makeReady(t);
    }

    void fireDue() {
        if (deadlines.empty()) return;
        // On the real clock a reading costs more than a short task: while
        // tasks are ready the clock is read every few slices only, and
        // always before the loop would wait.
        if (self->clock() == Scheduler::Clock::Real &&
            (!readyDispatch.empty() || !readyPassive.empty()) &&
            ++slicesSinceClock < kSlicesPerClockRead)
            return;
        slicesSinceClock = 0;
        // What was due at the last reading (what was set due at once) needs
        // no new one; later deadlines are looked at with the clock read.
        const Nanos now =
            self->clock() == Scheduler::Clock::Real && deadlines.begin()->first.first <= lastReading
                ? lastReading
                : self->now();
        while (!deadlines.empty() && deadlines.begin()->first.first <= now) {
            auto it = deadlines.begin();
            Due due = it->second;
            const Nanos at = it->first.first;
            dropDeadline(it);
            if (due.task) {
                TaskState* t = due.task;
                t->hasDeadline = false;
                if (t->waitingOn) {
                    t->waitingOn->removeWaiter(t);
                    t->waitingOn = nullptr;
                }
                if (t->ioWatch) {
                    self->unwatch(t->ioWatch);
                    t->ioWatch = 0;
                }
                t->timedOut = true;
                makeReady(t);
            } else if (Timer* timer = due.timer) {
                timer->pending_ = false;
                // A one-shot timer's routine goes to its task; a periodic
                // one keeps it for the next time.
                std::function<void()> routine;
                if (timer->period_ > 0)
                    routine = timer->routine_;
                else
                    routine.swap(timer->routine_);
                makeReady(newTask(std::move(routine), {timer->name_, timer->level_}));
                if (timer->period_ > 0) {
                    timer->deadline_ = at + timer->period_;
                    self->armTimer(timer);
                }
            }
        }
    }

    TaskState* pickNext() {
        drainInbox();
        fireDue();
        std::deque<TaskState*>& q = !readyDispatch.empty() ? readyDispatch : readyPassive;
        if (q.empty()) return nullptr;
        TaskState* t = q.front();
        q.pop_front();
        return t;
    }

    // Runs t until it waits or ends; on the driving thread.
    void runSlice(TaskState* t) {
        t->state = TaskState::State::Running;
        detail::running = t;
        if (!t->fiber) {
            t->fiber =
                ctx::fiber(std::allocator_arg, PooledStack{&stacks, &t->stack},
                           [this, t](ctx::fiber&& back) { return taskMain(t, std::move(back)); });
        }
        switchTo(t);
        detail::running = nullptr;
        if (t->state == TaskState::State::Done) {
            t->state = TaskState::State::Free;
            if (freeRecords.size() >= kKeptFibers) retire(t);
            freeRecords.push_back(t);
        }
    }

    void switchTo(TaskState* t) {
        void* fake = nullptr;
        fiberSwitchBegin(&fake, t->stack);
        t->fiber = std::move(t->fiber).resume();
        fiberSwitchEnd(fake, nullptr);
    }

    // One fiber runs task after task of its record, so that a short task
    // costs no new context: between tasks it waits at the end of the last.
    ctx::fiber taskMain(TaskState* t, ctx::fiber&& back) {
        fiberSwitchEnd(nullptr, &drivingStack);
        t->back = std::move(back);
        while (!t->retiring) {
            t->inBody = true;
            t->body();
            t->inBody = false;
            t->body = nullptr;
            t->state = TaskState::State::Done;
            suspend(t);
        }
        t->retiring = false;
        fiberSwitchBegin(nullptr, drivingStack);
        return std::move(t->back);
    }

    // Ends the idle fiber of a free record; its stack goes back.
    void retire(TaskState* t) {
        if (!t->fiber) return;
        t->retiring = true;
        switchTo(t);
    }

    // From the running task: back to the driving loop until it is resumed.
    void suspend(TaskState* t) {
        void* fake = nullptr;
        fiberSwitchBegin(&fake, drivingStack);
        t->back = std::move(t->back).resume();
        fiberSwitchEnd(fake, &drivingStack);
    }

    static void helperMain(Helper* h, std::shared_ptr<Inbox> box) {
        std::unique_lock<std::mutex> lock(h->mu);
        for (;;) {
            h->cv.wait(lock, [h] { return h->job || h->exit; });
            if (h->exit) return;
            const std::function<void()>* job = h->job;
            TaskState* task = h->task;
            lock.unlock();
            detail::running = task;
            (*job)();
            detail::running = nullptr;
            lock.lock();
            h->job = nullptr;
            h->task = nullptr;
            std::lock_guard<std::mutex> l(box->mu);
            --box->outsideCount;
            box->returned.push_back(task);
            box->idleHelpers.push_back(h);
            box->signal();
        }
    }

    // Hands fn to a helper thread; the task then waits for it to come back.
    void startOutside(TaskState* t, const std::function<void()>& fn) {
        Helper* h = nullptr;
        {
            std::lock_guard<std::mutex> lock(inbox->mu);
            ++inbox->outsideCount;
            if (!inbox->idleHelpers.empty()) {
                h = inbox->idleHelpers.back();
                inbox->idleHelpers.pop_back();
            }
        }
        if (!h) {
            helpers.push_back(std::make_unique<Helper>());
            h = helpers.back().get();
            h->thread = std::thread([h, box = inbox] { helperMain(h, box); });
        }
        std::lock_guard<std::mutex> lock(h->mu);
        h->job = &fn;
        h->task = t;
        h->cv.notify_one();
    }

    bool anyWatch() const { return !watches.empty(); }

    void rebuildPollSet() {
        pollSet.clear();
        pollIds.clear();
        pollSet.push_back({inbox->wakeFd, POLLIN, 0});
        pollIds.push_back(0);
        for (const auto& [id, w] : watches)
            if (!w.dead && w.events) {
                pollSet.push_back({w.fd, short(w.events), 0});
                pollIds.push_back(id);
            }
        watchesChanged = false;
    }

    // Waits up to timeout (kInfinite: for ever) for a watched descriptor or
    // the inbox, and calls the watches that are ready. True when something
    // came in.
    bool waitForInput(Nanos timeout) {
        if (watchesChanged) rebuildPollSet();
        timespec ts{}, *tsp = nullptr;
        if (timeout != kInfinite) {
            ts.tv_sec = time_t(timeout / 1'000'000'000);
            ts.tv_nsec = long(timeout % 1'000'000'000);
            tsp = &ts;
        }
        const int n = ::ppoll(pollSet.data(), nfds_t(pollSet.size()), tsp, nullptr);
        lastPoll = self->now();
        if (n <= 0) return false;
        ++dispatching;
        for (size_t i = 1; i < pollSet.size(); ++i) {
            const short got = pollSet[i].revents;
            if (!got) continue;
            auto it = watches.find(pollIds[i]);
            if (it == watches.end() || it->second.dead || !it->second.events) continue;
            uint32_t events = uint32_t(got) & it->second.events;
            if (got & (POLLHUP | POLLERR | POLLNVAL)) events |= it->second.events;
            it->second.ready(events);
        }
        --dispatching;
        if (!dispatching) std::erase_if(watches, [](const auto& w) { return w.second.dead; });
        return true;
    }

    // Every few slices, so that the clock is not read at each.
    void pollWhileBusy() {
        if (!anyWatch() || self->clock() != Scheduler::Clock::Real || ++slicesSincePoll < 16)
            return;
        slicesSincePoll = 0;
        if (self->now() - lastPoll >= kBusyPollInterval) waitForInput(0);
    }

    void ioReady(TaskState* t) {
        if (t->state != TaskState::State::Waiting || !t->ioWatch) return;
        self->unwatch(t->ioWatch);
        t->ioWatch = 0;
        self->makeReady(t);
    }

    Nanos nextDeadline() const {
        return deadlines.empty() ? kInfinite : deadlines.begin()->first.first;
    }
};

Scheduler::Scheduler(Clock clock)
    : clock_(clock), calendarBase_(kDefaultCalendarBase), impl_(std::make_unique<Impl>()) {
    impl_->self = this;
    impl_->driverTask.sched = this;
    impl_->driverTask.name = "driving thread";
    impl_->driverTask.state = TaskState::State::Running;
    if (!tlsBound) tlsBound = this;
}

Scheduler::~Scheduler() {
    Impl& m = *impl_;
    {
        std::lock_guard<std::mutex> lock(m.inbox->mu);
        for (Helper* h : m.inbox->idleHelpers) {
            std::lock_guard<std::mutex> l(h->mu);
            h->exit = true;
            h->cv.notify_one();
        }
    }
    for (auto& h : m.helpers) {
        bool idle;
        {
            std::lock_guard<std::mutex> lock(m.inbox->mu);
            const auto& idleOnes = m.inbox->idleHelpers;
            idle = std::find(idleOnes.begin(), idleOnes.end(), h.get()) != idleOnes.end();
        }
        if (idle) {
            h->thread.join();
        } else {
            // Still in an outside call that never came back.
            h->thread.detach();
            (void)h.release();
        }
    }
    // Armed timers outlive us: unhook them.
    for (auto& [key, due] : m.deadlines)
        if (due.timer) {
            due.timer->pending_ = false;
            due.timer->owner_ = nullptr;
        }
    for (auto& t : m.records) {
        if (t->state == TaskState::State::Free) {
            m.retire(t.get());
            continue;
        }
        if (t->state == TaskState::State::Done) continue;
        ++abandoned_;
        if (!t->inBody) {
            m.retire(t.get());  // never began: nothing of it runs
            continue;
        }
        std::lock_guard<std::mutex> lock(gAbandonedMutex);
        if (!gAbandoned) gAbandoned = new std::vector<TaskState*>;
        gAbandoned->push_back(t.release());
    }
    if (tlsBound == this) tlsBound = nullptr;
}

Scheduler* Scheduler::currentOrNull() {
    return taskOnThread() ? taskOnThread()->sched : tlsBound;
}

Scheduler& Scheduler::current() {
    Scheduler* s = currentOrNull();
    if (!s) {
        std::fprintf(stderr, "scheduler: no scheduler on this thread\n");
        std::abort();
    }
    return *s;
}

void Scheduler::spawn(std::function<void()> body, TaskOptions options) {
    impl_->makeReady(impl_->newTask(std::move(body), std::move(options)));
}

void Scheduler::post(std::function<void()> body, TaskOptions options) {
    Inbox& box = *impl_->inbox;
    std::lock_guard<std::mutex> lock(box.mu);
    box.posted.emplace_back(std::move(body), std::move(options));
    box.signal();
}

void Scheduler::stop() {
    Inbox& box = *impl_->inbox;
    std::lock_guard<std::mutex> lock(box.mu);
    box.stopRequested = true;
    box.signal();
}

Nanos Scheduler::now() const {
    if (clock_ == Clock::Simulated) return impl_->simNow;
    return impl_->lastReading = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now() - impl_->start)
                                    .count();
}

int64_t Scheduler::calendarNow() const {
    if (clock_ == Clock::Simulated) return calendarBase_ + impl_->simNow;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool Scheduler::runUntil(const std::function<bool()>& done, Nanos limit) {
    if (taskOnThread()) {
        fault("run called from inside a task");
        return false;
    }
    Impl& m = *impl_;
    const Nanos absLimit = limit == kInfinite ? kInfinite : now() + limit;
    for (;;) {
        if (TaskState* next = m.pickNext()) {
            m.runSlice(next);
            m.pollWhileBusy();
            continue;
        }
        if (done && done()) return true;
        if (absLimit != kInfinite && now() >= absLimit) return false;
        int outside;
        {
            std::lock_guard<std::mutex> lock(m.inbox->mu);
            if (m.inbox->stopRequested) {
                m.inbox->stopRequested = false;
                return done && done();
            }
            if (m.inbox->flag.load()) continue;
            outside = m.inbox->outsideCount;
        }
        const Nanos due = m.nextDeadline();
        if (clock_ == Clock::Real) {
            Nanos until = due;
            if (absLimit != kInfinite && (until == kInfinite || absLimit < until)) until = absLimit;
            if (until == kInfinite) {
                m.waitForInput(kInfinite);
                continue;
            }
            // With a deadline pending, pickNext has just read the clock, as
            // nothing was ready.
            const Nanos at = due != kInfinite ? m.lastReading : now();
            m.waitForInput(std::max<Nanos>(0, until - at));
            continue;
        }
        // Simulated: time stands while something outside is under way.
        if (outside > 0 || m.ioWaiters > 0) {
            m.waitForInput(kInfinite);
            continue;
        }
        if (m.anyWatch() && m.waitForInput(0)) continue;
        // Idle: jump to the next deadline.
        if (due == kInfinite) {
            if (absLimit != kInfinite) m.simNow = absLimit;
            return done && done();
        }
        if (absLimit != kInfinite && due > absLimit) {
            m.simNow = absLimit;
            return done && done();
        }
        m.simNow = due;
    }
}

void Scheduler::run() {
    runUntil(nullptr);
}

void Scheduler::runFor(Nanos d) {
    runUntil(nullptr, d);
}

void Scheduler::runTask(std::function<void()> body, TaskOptions options) {
    bool finished = false;
    spawn(
        [&finished, body = std::move(body)] {
            body();
            finished = true;
        },
        std::move(options));
    runUntil([&finished] { return finished; });
    if (!finished) fault("task never finished: it waits for something that cannot happen");
}

void Scheduler::armTimer(Timer* t) {
    t->seq_ = ++impl_->seq;
    impl_->addDeadline({t->deadline_, t->seq_}, Impl::Due{t, nullptr});
    t->pending_ = true;
}

void Scheduler::disarmTimer(Timer* t) {
    if (t->pending_) impl_->dropDeadline({t->deadline_, t->seq_});
    t->pending_ = false;
}

void Scheduler::makeReady(TaskState* t) {
    impl_->clearDeadline(t);
    impl_->makeReady(t);
}

void Scheduler::block(TaskState* self, Nanos timeout) {
    Impl& m = *impl_;
    self->state = TaskState::State::Waiting;
    self->timedOut = false;
    if (timeout != kInfinite) {
        self->deadlineKey = {now() + timeout, ++m.seq};
        self->hasDeadline = true;
        m.addDeadline(self->deadlineKey, Impl::Due{nullptr, self});
    }
    m.suspend(self);
}

void Scheduler::fault(const std::string& what) {
    ++faults_;
    std::string msg = what + " (in " + taskName() + ")";
    if (faultHandler_) {
        faultHandler_(msg);
        return;
    }
    std::fprintf(stderr, "simulated CPU fault: %s\n", msg.c_str());
    std::abort();
}

namespace {
TaskState* runningTask(const char* what) {
    if (!taskOnThread()) {
        Scheduler::current().fault(std::string(what) + " outside a task");
        return nullptr;
    }
    return taskOnThread();
}
}  // namespace

bool Scheduler::inTask() {
    return taskOnThread() != nullptr;
}

std::string Scheduler::taskName() {
    return taskOnThread() ? taskOnThread()->name : "driving thread";
}

void Scheduler::sleep(Nanos d) {
    TaskState* self = runningTask("sleep");
    if (!self) return;
    Scheduler& s = *self->sched;
    if (self->level != Level::Passive) s.fault("sleep at dispatch level");
    if (d < 0) d = 0;
    s.block(self, d);
}

void Scheduler::yield() {
    TaskState* self = runningTask("yield");
    if (!self) return;
    Scheduler& s = *self->sched;
    s.impl_->makeReady(self);
    s.impl_->suspend(self);
}

void Scheduler::outside(const std::function<void()>& fn) {
    TaskState* self = runningTask("outside call");
    if (!self) {
        fn();
        return;
    }
    Scheduler& s = *self->sched;
    if (self->level != Level::Passive) s.fault("blocking call at dispatch level");
    self->state = TaskState::State::Outside;
    s.impl_->startOutside(self, fn);
    s.impl_->suspend(self);
}

Scheduler::WatchId Scheduler::watch(int fd, uint32_t events, std::function<void(uint32_t)> ready) {
    Impl& m = *impl_;
    const WatchId id = ++m.lastWatch;
    m.watches[id] = Impl::Watch{fd, events, false, std::move(ready)};
    m.watchesChanged = true;
    return id;
}

void Scheduler::setWatchEvents(WatchId id, uint32_t events) {
    auto it = impl_->watches.find(id);
    if (it == impl_->watches.end() || it->second.events == events) return;
    it->second.events = events;
    impl_->watchesChanged = true;
}

void Scheduler::unwatch(WatchId id) {
    Impl& m = *impl_;
    auto it = m.watches.find(id);
    if (it == m.watches.end()) return;
    m.watchesChanged = true;
    if (m.dispatching) {
        it->second.dead = true;  // erased once the calls are over
        it->second.events = 0;
    } else {
        m.watches.erase(it);
    }
}

bool Scheduler::waitIo(int fd, uint32_t events, Nanos timeout) {
    TaskState* self = runningTask("wait for input");
    if (!self) return false;
    Scheduler& s = *self->sched;
    Impl& m = *s.impl_;
    if (self->level != Level::Passive) s.fault("wait at dispatch level");
    self->ioWatch = s.watch(fd, events, [&m, self](uint32_t) { m.ioReady(self); });
    ++m.ioWaiters;
    s.block(self, timeout);
    --m.ioWaiters;
    if (self->ioWatch) {
        s.unwatch(self->ioWatch);
        self->ioWatch = 0;
    }
    return !self->timedOut;
}

TaskState* Scheduler::holder() {
    return static_cast<TaskState*>(detail::holderHead());
}

TaskHead* detail::drivingHead() {
    return &Scheduler::current().impl_->driverTask;
}

Level Scheduler::level() {
    return holder()->level;
}

uint64_t& Scheduler::taskLocal(unsigned slot) {
    thread_local uint64_t plain[kTaskLocalSlots] = {};
    slot %= kTaskLocalSlots;
    if (taskOnThread()) {
        taskOnThread()->localsUsed = true;
        return taskOnThread()->locals[slot];
    }
    if (tlsBound) return tlsBound->impl_->driverTask.locals[slot];
    return plain[slot];
}

void*& Scheduler::taskPointer(const void* key) {
    thread_local std::pair<const void*, void*> plain[kTaskPointers] = {};
    if (taskOnThread()) taskOnThread()->localsUsed = true;
    auto* slots = taskOnThread() ? taskOnThread()->pointers
                  : tlsBound     ? tlsBound->impl_->driverTask.pointers
                                 : plain;
    for (unsigned i = 0; i < kTaskPointers; ++i)
        if (slots[i].first == key) return slots[i].second;
    for (unsigned i = 0; i < kTaskPointers; ++i)
        if (!slots[i].first) {
            slots[i].first = key;
            return slots[i].second;
        }
    std::fprintf(stderr, "scheduler: more than %u task pointers\n", kTaskPointers);
    std::abort();
}

Level Scheduler::raiseLevel(Level to) {
    TaskState* t = holder();
    const Level old = t->level;
    if (to < old) t->sched->fault("raising the level to below the current one");
    t->level = to;
    return old;
}

void Scheduler::lowerLevel(Level to) {
    TaskState* t = holder();
    if (to > t->level) t->sched->fault("lowering the level to above the current one");
    t->level = to;
}

// ---- Event

Event::Event(Kind kind, bool signaled) : kind_(kind), signaled_(signaled) {}

Event::~Event() {
    if (firstWaiter_) firstWaiter_->sched->fault("event destroyed while tasks wait on it");
}

void Event::addWaiter(TaskState* t) {
    t->nextWaiter = nullptr;
    (lastWaiter_ ? lastWaiter_->nextWaiter : firstWaiter_) = t;
    lastWaiter_ = t;
}

TaskState* Event::takeWaiter() {
    TaskState* t = firstWaiter_;
    if (!t) return nullptr;
    firstWaiter_ = t->nextWaiter;
    if (!firstWaiter_) lastWaiter_ = nullptr;
    t->nextWaiter = nullptr;
    return t;
}

void Event::removeWaiter(TaskState* t) {
    TaskState* before = nullptr;
    for (TaskState* w = firstWaiter_; w; before = w, w = w->nextWaiter) {
        if (w != t) continue;
        (before ? before->nextWaiter : firstWaiter_) = t->nextWaiter;
        if (lastWaiter_ == t) lastWaiter_ = before;
        t->nextWaiter = nullptr;
        return;
    }
}

void Event::set() {
    if (kind_ == Kind::Manual) {
        signaled_ = true;
        while (TaskState* t = takeWaiter()) {
            t->waitingOn = nullptr;
            t->sched->makeReady(t);
        }
        return;
    }
    TaskState* t = takeWaiter();
    if (!t) {
        signaled_ = true;
        return;
    }
    t->waitingOn = nullptr;
    t->sched->makeReady(t);
}

void Event::reset() {
    signaled_ = false;
}

bool Event::wait(Nanos timeout) {
    if (signaled_) {
        if (kind_ == Kind::AutoReset) signaled_ = false;
        return true;
    }
    if (timeout == 0) return false;
    TaskState* self = runningTask("wait");
    if (!self) return false;
    Scheduler& s = *self->sched;
    if (self->level != Level::Passive) s.fault("wait at dispatch level");
    self->waitingOn = this;
    addWaiter(self);
    s.block(self, timeout);
    return !self->timedOut;
}

// ---- Timer

Timer::~Timer() {
    cancel();
}

void Timer::set(Nanos due, std::function<void()> routine, Level level, Nanos period,
                const char* name) {
    Scheduler& s = Scheduler::current();
    if (owner_) owner_->disarmTimer(this);
    owner_ = &s;
    routine_ = std::move(routine);
    level_ = level;
    period_ = period;
    name_ = name;
    // Due at once: any reading up to now is as good, and the last one
    // costs nothing.
    deadline_ = due <= 0 ? (s.clock_ == Scheduler::Clock::Real ? s.impl_->lastReading : s.now())
                         : s.now() + due;
    s.armTimer(this);
}

bool Timer::cancel() {
    if (!owner_ || !pending_) return false;
    owner_->disarmTimer(this);
    return true;
}

// ---- SpinLock

Level SpinLock::acquireHeld(TaskHead* head) {
    TaskState* self = static_cast<TaskState*>(head);
    if (owner_ == head) {
        self->sched->fault("spin lock acquired twice by the same task");
        return self->level;
    }
    self->sched->fault("spin lock taken while another task holds it");
    const Level old = self->level;
    self->level = Level::Dispatch;
    owner_ = head;
    return old;
}

void SpinLock::releaseFaulty(TaskHead* head, Level old) {
    TaskState* self = static_cast<TaskState*>(head);
    if (owner_ != head) {
        self->sched->fault("spin lock released by a task that does not hold it");
        return;
    }
    owner_ = nullptr;
    self->sched->fault("lowering the level to above the current one");
    self->level = old;
}

bool SpinLock::heldByCurrent() const {
    return owner_ && owner_ == detail::holderHead();
}

}  // namespace sched
