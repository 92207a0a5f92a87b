// One task at a time: every task has a thread of its own (taken from a pool),
// and a baton, the right to run, passes from thread to thread through
// per-thread semaphores. Whoever holds the baton owns all scheduler state;
// only the inbox (posted tasks, tasks back from outside calls, stop) is shared
// with other threads and has a mutex.
#include "platform/sched/scheduler.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

namespace sched {

// On the real clock a hand-off is often answered within microseconds (a
// request and its reply), while a sleeping thread takes far longer to wake
// on a loaded machine: wait busily for a short while first. The simulated
// clock never spins, so tests cost no extra processor time.
void takeBaton(std::binary_semaphore& sem, bool spin) {
    if (spin) {
        for (int i = 0; i < 4000; ++i) {
            if (sem.try_acquire()) return;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
    }
    sem.acquire();
}

struct Worker {
    std::thread thread;
    std::binary_semaphore sem{0};
    TaskState* task = nullptr;
    bool exit = false;
};

struct TaskState {
    Scheduler* sched = nullptr;
    std::string name;
    Level level = Level::Passive;
    std::function<void()> body;
    Worker* worker = nullptr;
    enum class State { Ready, Running, Waiting, Outside, Done } state = State::Ready;
    Event* waitingOn = nullptr;
    bool timedOut = false;
    bool hasDeadline = false;
    std::pair<Nanos, uint64_t> deadlineKey{};
    uint64_t locals[Scheduler::kTaskLocalSlots] = {};
};

namespace {
thread_local TaskState* tlsTask = nullptr;
thread_local Scheduler* tlsBound = nullptr;
// 2003-06-02 09:00:00 UTC: a fixed calendar start keeps simulated runs identical.
constexpr int64_t kDefaultCalendarBase = 1054544400LL * 1'000'000'000LL;
}  // namespace

struct Scheduler::Impl {
    struct Due {
        Timer* timer = nullptr;
        TaskState* task = nullptr;
    };
    Scheduler* self;
    Nanos simNow = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    uint64_t seq = 0;
    std::deque<TaskState*> readyDispatch, readyPassive;
    std::map<std::pair<Nanos, uint64_t>, Due> deadlines;
    std::vector<std::unique_ptr<TaskState>> live;
    std::vector<TaskState*> graveyard;
    std::vector<std::unique_ptr<Worker>> workers;
    std::vector<Worker*> idle;
    std::binary_semaphore loopSem{0};
    TaskState driverTask;  // the driving thread, for levels and spin locks

    std::mutex inboxMu;
    std::condition_variable inboxCv;
    std::atomic<bool> inboxFlag{false};
    std::vector<std::pair<std::function<void()>, TaskOptions>> posted;
    std::vector<TaskState*> returned;
    int outsideCount = 0;
    bool stopRequested = false;

    TaskState* newTask(std::function<void()> body, TaskOptions options) {
        auto t = std::make_unique<TaskState>();
        t->sched = self;
        t->name = std::move(options.name);
        t->level = options.level;
        t->body = std::move(body);
        TaskState* raw = t.get();
        live.push_back(std::move(t));
        return raw;
    }

    void makeReady(TaskState* t) {
        t->state = TaskState::State::Ready;
        (t->level == Level::Dispatch ? readyDispatch : readyPassive).push_back(t);
    }

    void clearDeadline(TaskState* t) {
        if (t->hasDeadline) {
            deadlines.erase(t->deadlineKey);
            t->hasDeadline = false;
        }
    }

    void drainInbox() {
        if (!inboxFlag.load(std::memory_order_acquire)) return;
        std::vector<std::pair<std::function<void()>, TaskOptions>> p;
        std::vector<TaskState*> r;
        {
            std::lock_guard<std::mutex> lock(inboxMu);
            p.swap(posted);
            r.swap(returned);
            inboxFlag.store(false, std::memory_order_release);
        }
        for (auto& [body, options] : p) makeReady(newTask(std::move(body), std::move(options)));
        for (TaskState* t : r) makeReady(t);
    }

    void fireDue() {
        const Nanos now = self->now();
        while (!deadlines.empty() && deadlines.begin()->first.first <= now) {
            auto it = deadlines.begin();
            Due due = it->second;
            const Nanos at = it->first.first;
            deadlines.erase(it);
            if (due.task) {
                TaskState* t = due.task;
                t->hasDeadline = false;
                if (t->waitingOn) {
                    auto& w = t->waitingOn->waiters_;
                    for (auto i = w.begin(); i != w.end(); ++i)
                        if (*i == t) {
                            w.erase(i);
                            break;
                        }
                    t->waitingOn = nullptr;
                }
                t->timedOut = true;
                makeReady(t);
            } else if (Timer* timer = due.timer) {
                timer->pending_ = false;
                makeReady(newTask(timer->routine_, {timer->name_, timer->level_}));
                if (timer->period_ > 0) {
                    timer->deadline_ = at + timer->period_;
                    self->armTimer(timer);
                }
            }
        }
    }

    void buryDead() {
        for (TaskState* t : graveyard)
            for (auto i = live.begin(); i != live.end(); ++i)
                if (i->get() == t) {
                    live.erase(i);
                    break;
                }
        graveyard.clear();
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

    void workerMain(Worker* w) {
        tlsBound = self;
        for (;;) {
            takeBaton(w->sem, self->clock() == Scheduler::Clock::Real);
            if (w->exit) return;
            TaskState* t = w->task;
            tlsTask = t;
            t->body();
            t->body = nullptr;
            tlsTask = nullptr;
            t->state = TaskState::State::Done;
            t->worker = nullptr;
            w->task = nullptr;
            graveyard.push_back(t);
            idle.push_back(w);
            handOff();
        }
    }

    // Gives the baton to the next ready task, else back to the driving thread.
    void handOff() {
        TaskState* next = pickNext();
        if (next)
            resume(next);
        else
            loopSem.release();
    }

    void resume(TaskState* t) {
        t->state = TaskState::State::Running;
        if (!t->worker) {
            Worker* w;
            if (!idle.empty()) {
                w = idle.back();
                idle.pop_back();
            } else {
                workers.push_back(std::make_unique<Worker>());
                w = workers.back().get();
                w->thread = std::thread([this, w] { workerMain(w); });
            }
            w->task = t;
            t->worker = w;
        }
        t->worker->sem.release();
    }

    Nanos nextDeadline() const { return deadlines.empty() ? kInfinite : deadlines.begin()->first.first; }
};

Scheduler::Scheduler(Clock clock)
    : clock_(clock), calendarBase_(kDefaultCalendarBase), impl_(std::make_unique<Impl>()) {
    impl_->self = this;
    impl_->driverTask.sched = this;
    impl_->driverTask.name = "driving thread";
    if (!tlsBound) tlsBound = this;
}

Scheduler::~Scheduler() {
    for (Worker* w : impl_->idle) {
        w->exit = true;
        w->sem.release();
        w->thread.join();
    }
    // Armed timers outlive us: unhook them.
    for (auto& [key, due] : impl_->deadlines)
        if (due.timer) {
            due.timer->pending_ = false;
            due.timer->owner_ = nullptr;
        }
    // Tasks that never finished stay blocked on their own semaphores for the
    // rest of the process; their threads and states are left to them.
    for (auto& t : impl_->live) {
        if (t->state == TaskState::State::Done) continue;
        ++abandoned_;
        if (t->worker) {
            t->worker->thread.detach();
            for (auto& w : impl_->workers)
                if (w.get() == t->worker) (void)w.release();
            (void)t.release();
        }
    }
    if (tlsBound == this) tlsBound = nullptr;
}

Scheduler* Scheduler::currentOrNull() { return tlsTask ? tlsTask->sched : tlsBound; }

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
    std::lock_guard<std::mutex> lock(impl_->inboxMu);
    impl_->posted.emplace_back(std::move(body), std::move(options));
    impl_->inboxFlag.store(true, std::memory_order_release);
    impl_->inboxCv.notify_all();
}

void Scheduler::stop() {
    std::lock_guard<std::mutex> lock(impl_->inboxMu);
    impl_->stopRequested = true;
    impl_->inboxFlag.store(true, std::memory_order_release);
    impl_->inboxCv.notify_all();
}

Nanos Scheduler::now() const {
    if (clock_ == Clock::Simulated) return impl_->simNow;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                impl_->start)
        .count();
}

int64_t Scheduler::calendarNow() const {
    if (clock_ == Clock::Simulated) return calendarBase_ + impl_->simNow;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool Scheduler::runUntil(const std::function<bool()>& done, Nanos limit) {
    if (tlsTask) {
        fault("run called from inside a task");
        return false;
    }
    Impl& m = *impl_;
    const Nanos absLimit = limit == kInfinite ? kInfinite : now() + limit;
    for (;;) {
        m.buryDead();
        if (TaskState* next = m.pickNext()) {
            m.resume(next);
            takeBaton(m.loopSem, clock_ == Clock::Real);
            continue;
        }
        if (done && done()) return true;
        if (absLimit != kInfinite && now() >= absLimit) return false;
        std::unique_lock<std::mutex> lock(m.inboxMu);
        if (m.stopRequested) {
            m.stopRequested = false;
            return done && done();
        }
        if (m.inboxFlag.load()) continue;
        const Nanos due = m.nextDeadline();
        if (clock_ == Clock::Real && (due == kInfinite || due - now() > us(100))) {
            // Outside input tends to come in quick succession: look for it
            // busily for a moment before sleeping.
            lock.unlock();
            for (int i = 0; i < 4000 && !m.inboxFlag.load(std::memory_order_acquire); ++i) {
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#endif
            }
            lock.lock();
            if (m.inboxFlag.load()) continue;
        }
        if (clock_ == Clock::Real || m.outsideCount > 0) {
            if (clock_ == Clock::Simulated || (due == kInfinite && absLimit == kInfinite)) {
                if (clock_ == Clock::Simulated && m.outsideCount == 0) continue;
                m.inboxCv.wait(lock, [&] { return m.inboxFlag.load(); });
            } else {
                Nanos until = due == kInfinite ? absLimit : due;
                if (absLimit != kInfinite && absLimit < until) until = absLimit;
                const Nanos wait = until - now();
                if (wait > 0)
                    m.inboxCv.wait_for(lock, std::chrono::nanoseconds(wait),
                                       [&] { return m.inboxFlag.load(); });
            }
            continue;
        }
        // Simulated and idle: jump to the next deadline.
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

void Scheduler::run() { runUntil(nullptr); }

void Scheduler::runFor(Nanos d) { runUntil(nullptr, d); }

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
    impl_->deadlines[{t->deadline_, t->seq_}] = Impl::Due{t, nullptr};
    t->pending_ = true;
}

void Scheduler::disarmTimer(Timer* t) {
    if (t->pending_) impl_->deadlines.erase({t->deadline_, t->seq_});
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
        m.deadlines[self->deadlineKey] = Impl::Due{nullptr, self};
    }
    TaskState* next = m.pickNext();
    if (next == self) {
        self->state = TaskState::State::Running;
        return;
    }
    if (next)
        m.resume(next);
    else
        m.loopSem.release();
    takeBaton(self->worker->sem, self->sched->clock() == Clock::Real);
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
    if (!tlsTask) {
        Scheduler::current().fault(std::string(what) + " outside a task");
        return nullptr;
    }
    return tlsTask;
}
}  // namespace

bool Scheduler::inTask() { return tlsTask != nullptr; }

std::string Scheduler::taskName() { return tlsTask ? tlsTask->name : "driving thread"; }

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
    TaskState* next = s.impl_->pickNext();
    if (next == self) {
        self->state = TaskState::State::Running;
        return;
    }
    s.impl_->resume(next);
    takeBaton(self->worker->sem, self->sched->clock() == Clock::Real);
}

void Scheduler::outside(const std::function<void()>& fn) {
    TaskState* self = runningTask("outside call");
    if (!self) {
        fn();
        return;
    }
    Scheduler& s = *self->sched;
    Impl& m = *s.impl_;
    if (self->level != Level::Passive) s.fault("blocking call at dispatch level");
    self->state = TaskState::State::Outside;
    {
        std::lock_guard<std::mutex> lock(m.inboxMu);
        ++m.outsideCount;
    }
    m.handOff();
    fn();
    {
        std::lock_guard<std::mutex> lock(m.inboxMu);
        --m.outsideCount;
        m.returned.push_back(self);
        m.inboxFlag.store(true, std::memory_order_release);
        m.inboxCv.notify_all();
    }
    takeBaton(self->worker->sem, self->sched->clock() == Clock::Real);
}

TaskState* Scheduler::holder() {
    if (tlsTask) return tlsTask;
    return &current().impl_->driverTask;
}

Level Scheduler::level() { return holder()->level; }

uint64_t& Scheduler::taskLocal(unsigned slot) {
    thread_local uint64_t plain[kTaskLocalSlots] = {};
    slot %= kTaskLocalSlots;
    if (tlsTask) return tlsTask->locals[slot];
    if (tlsBound) return tlsBound->impl_->driverTask.locals[slot];
    return plain[slot];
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
    if (!waiters_.empty()) waiters_.front()->sched->fault("event destroyed while tasks wait on it");
}

void Event::set() {
    if (kind_ == Kind::Manual) {
        signaled_ = true;
        while (!waiters_.empty()) {
            TaskState* t = waiters_.front();
            waiters_.pop_front();
            t->waitingOn = nullptr;
            t->sched->makeReady(t);
        }
        return;
    }
    if (waiters_.empty()) {
        signaled_ = true;
        return;
    }
    TaskState* t = waiters_.front();
    waiters_.pop_front();
    t->waitingOn = nullptr;
    t->sched->makeReady(t);
}

void Event::reset() { signaled_ = false; }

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
    waiters_.push_back(self);
    s.block(self, timeout);
    return !self->timedOut;
}

// ---- Timer

Timer::~Timer() { cancel(); }

void Timer::set(Nanos due, std::function<void()> routine, Level level, Nanos period,
                std::string name) {
    Scheduler& s = Scheduler::current();
    if (owner_) owner_->disarmTimer(this);
    owner_ = &s;
    routine_ = std::move(routine);
    level_ = level;
    period_ = period;
    name_ = std::move(name);
    deadline_ = s.now() + (due < 0 ? 0 : due);
    s.armTimer(this);
}

bool Timer::cancel() {
    if (!owner_ || !pending_) return false;
    owner_->disarmTimer(this);
    return true;
}

// ---- SpinLock

Level SpinLock::acquire() {
    TaskState* self = Scheduler::holder();
    if (owner_ == self) {
        self->sched->fault("spin lock acquired twice by the same task");
        return self->level;
    }
    if (owner_) self->sched->fault("spin lock taken while another task holds it");
    const Level old = Scheduler::raiseLevel(Level::Dispatch);
    owner_ = self;
    return old;
}

void SpinLock::release(Level old) {
    TaskState* self = Scheduler::holder();
    if (owner_ != self) {
        self->sched->fault("spin lock released by a task that does not hold it");
        return;
    }
    owner_ = nullptr;
    Scheduler::lowerLevel(old);
}

bool SpinLock::heldByCurrent() const { return owner_ && owner_ == Scheduler::holder(); }

}  // namespace sched
