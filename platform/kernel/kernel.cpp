// The kernel: pool, objects kept by address, levels, spin locks, events,
// DPCs, timers, work items, time and version.
#include "platform/kernel/kernel.h"

#include <cstdlib>
#include <cstring>

#include "platform/win32/version.h"

namespace kern {

namespace {
Kernel* gKernel = nullptr;
constexpr unsigned char kFreshPoolByte = 0xCD;  // pool is not zeroed: make reliance on it show
}  // namespace

Kernel::Kernel(sched::Scheduler& scheduler, KernelConfig config)
    : sched_(scheduler), config_(std::move(config)) {
    // Systems outside the NT family run on one processor whatever the configuration says, and a
    // count below 1 is raised to 1.
    if (!win32::isNtFamily(config_.edition)) config_.cpus = 1;
    if (config_.cpus < 1) config_.cpus = 1;
    bootTime_ = sched_.now();
    // The kernel built last is the current one.
    gKernel = this;
}

Kernel::~Kernel() {
    // Objects go before the pool blocks they are keyed to, and while current() can still find this
    // kernel. The recent slots hold bare pointers to them and are emptied next.
    objects_.clear();
    recent_ = {};
    for (auto& [p, b] : pool_) std::free(reinterpret_cast<void*>(p));
    pool_.clear();
    // A kernel built later may have taken the place, and must keep it.
    if (gKernel == this) gKernel = nullptr;
}

Kernel& Kernel::current() {
    if (!gKernel) {
        std::fprintf(stderr, "kernel: no machine booted in this process\n");
        std::abort();
    }
    return *gKernel;
}

// For tasks and timer expiries that may run after the kernel is gone, where current() would abort
// the process.
Kernel* Kernel::currentOrNull() {
    return gKernel;
}

void Kernel::fault(const std::string& what) {
    sched_.fault("kernel: " + what);
}

Kernel::PoolStats Kernel::poolInUse(ULONG tag) const {
    PoolStats s;
    for (auto& [p, b] : pool_)
        if (tag == 0 || b.tag == tag) {
            ++s.allocations;
            s.bytes += b.bytes;
        }
    return s;
}

// Sets up failures for the coming allocations with this tag, 0 meaning any tag. With skip 2 and
// count 1, two matching requests go through, the third returns null and later ones succeed again.
void Kernel::failAllocations(ULONG tag, int count, int skip) {
    failTag_ = tag;
    failCount_ = count;
    failSkip_ = skip;
}

void* Kernel::allocate(POOL_TYPE type, size_t bytes, ULONG tag) {
    if (type == PagedPool && sched::Scheduler::level() != sched::Level::Passive) {
        fault("paged pool allocated at dispatch level");
        return nullptr;
    }
    // Only matching requests use up the skip and the count, so allocations with other tags don't
    // shift which one fails.
    if (failCount_ > 0 && (failTag_ == 0 || failTag_ == tag)) {
        if (failSkip_ > 0) {
            --failSkip_;
        } else {
            --failCount_;
            ++failedAllocations_;
            return nullptr;
        }
    }
    // A request for 0 bytes still gets one, so that it has an address of its own; the block is
    // recorded with the size asked for.
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) return nullptr;
    std::memset(p, kFreshPoolByte, bytes);
    pool_[reinterpret_cast<uintptr_t>(p)] = Block{bytes, tag};
    return p;
}

void Kernel::free(void* p, ULONG tag, bool checkTag) {
    if (!p) {
        fault("ExFreePool of a null pointer");
        return;
    }
    auto it = pool_.find(reinterpret_cast<uintptr_t>(p));
    if (it == pool_.end()) {
        fault("ExFreePool of memory that is not an allocated pool block");
        return;
    }
    // A wrong tag is reported, but the block is freed all the same.
    if (checkTag && it->second.tag != tag) fault("pool block freed with a tag other than its own");
    // Objects living in the block are dropped before its memory is released. Otherwise the next
    // block at that address would inherit them.
    forgetRange(p, it->second.bytes);
    pool_.erase(it);
    std::free(p);
}

bool Kernel::isPool(const void* p) const {
    return pool_.count(reinterpret_cast<uintptr_t>(p)) != 0;
}

// Uses up one refusal with each call that returns true, so ask only when a work item is really
// about to be queued.
bool Kernel::takeWorkItemRefusal() {
    if (refuseWorkItems_ <= 0) return false;
    --refuseWorkItems_;
    return true;
}

// Drops the objects whose address lies in the half-open range: 0x40 bytes at 0x1000 cover 0x1000
// to 0x103F. The table is ordered by address, so the walk starts at the first candidate and stops
// at the first one beyond. An object still in use is reported and dropped anyway.
void Kernel::forgetRange(const void* address, size_t bytes) {
    const uintptr_t lo = reinterpret_cast<uintptr_t>(address);
    auto it = objects_.lower_bound(lo);
    while (it != objects_.end() && it->first < lo + bytes) {
        const std::string why = it->second->busy();
        if (!why.empty()) fault("memory freed while it holds " + why);
        // Only objects still kept are among the recent ones.
        if (Recent& r = recent_[recentSlot(it->first)]; r.address == it->first) r = {};
        // Destroys the object, so both the busy() question and the clearing of its recent slot
        // have to come earlier.
        it = objects_.erase(it);
    }
}

Kernel::Object* Kernel::findObjectKept(uintptr_t address) {
    auto it = objects_.find(address);
    if (it == objects_.end()) return nullptr;
    // Different addresses can share a slot, so the address is stored beside the pointer and the
    // newer lookup displaces the older. A miss is not remembered.
    recent_[recentSlot(address)] = {address, it->second.get()};
    return it->second.get();
}

uint64_t Kernel::uptimeMs() const {
    return uint64_t((sched_.now() - bootTime_) / 1'000'000);
}

// ---- Levels

KIRQL KeGetCurrentIrql() {
    return sched::Scheduler::level() == sched::Level::Dispatch ? DISPATCH_LEVEL : PASSIVE_LEVEL;
}

namespace {
// The scheduler knows two levels: anything below DISPATCH_LEVEL counts as passive, anything from
// it upwards as dispatch. A level in between therefore reads back as PASSIVE_LEVEL.
sched::Level toLevel(KIRQL irql) {
    return irql >= DISPATCH_LEVEL ? sched::Level::Dispatch : sched::Level::Passive;
}
}  // namespace

void KeRaiseIrql(KIRQL newIrql, KIRQL* oldIrql) {
    const sched::Level old = sched::Scheduler::raiseLevel(toLevel(newIrql));
    if (oldIrql) *oldIrql = old == sched::Level::Dispatch ? DISPATCH_LEVEL : PASSIVE_LEVEL;
}

void KeLowerIrql(KIRQL newIrql) {
    sched::Scheduler::lowerLevel(toLevel(newIrql));
}

// ---- Spin locks

namespace {
// Kept under the address of the caller's KSPIN_LOCK, whose own storage isn't used for the state.
// If that memory is freed while the lock is held by the one freeing it, busy() makes it a fault.
struct SpinLockObject : Kernel::Object {
    sched::SpinLock lock;
    std::string busy() const override { return lock.heldByCurrent() ? "a held spin lock" : ""; }
};

[[gnu::noinline]] sched::SpinLock* uninitializedSpinLock(KSPIN_LOCK* lock) {
    Kernel& k = Kernel::current();
    k.fault("spin lock used before KeInitializeSpinLock");
    // After the fault a lock is made at that address, so the caller can go on and the same lock is
    // not reported at its next use.
    return &k.makeObject<SpinLockObject>(lock)->lock;
}

// On every acquire and release: the fault's path lies apart, so that the
// lookup costs no frame, and it is part of its caller.
[[gnu::always_inline]] inline sched::SpinLock* spinLockOf(KSPIN_LOCK* lock) {
    if (auto* o = Kernel::current().object<SpinLockObject>(lock)) return &o->lock;
    return uninitializedSpinLock(lock);
}
}  // namespace

void KeInitializeSpinLock(KSPIN_LOCK* lock) {
    Kernel::current().makeObject<SpinLockObject>(lock);
}

void KeAcquireSpinLock(KSPIN_LOCK* lock, KIRQL* oldIrql) {
    // Acquiring also raises the level. The level from before goes to the caller, who must hand it
    // back on release to have it restored.
    const sched::Level old = spinLockOf(lock)->acquire();
    *oldIrql = old == sched::Level::Dispatch ? DISPATCH_LEVEL : PASSIVE_LEVEL;
}

void KeReleaseSpinLock(KSPIN_LOCK* lock, KIRQL oldIrql) {
    spinLockOf(lock)->release(toLevel(oldIrql));
}

// For callers already at dispatch level: the previous level is dropped, and the matching release
// stays at dispatch level instead of restoring one.
void KeAcquireSpinLockAtDpcLevel(KSPIN_LOCK* lock) {
    if (KeGetCurrentIrql() != DISPATCH_LEVEL)
        Kernel::current().fault("KeAcquireSpinLockAtDpcLevel below dispatch level");
    (void)spinLockOf(lock)->acquire();
}

void KeReleaseSpinLockFromDpcLevel(KSPIN_LOCK* lock) {
    spinLockOf(lock)->release(sched::Level::Dispatch);
}

// ---- Interlocked lists

LIST_ENTRY* ExInterlockedInsertHeadList(LIST_ENTRY* head, LIST_ENTRY* entry, KSPIN_LOCK* lock) {
    KIRQL old;
    KeAcquireSpinLock(lock, &old);
    // Read before the insertion, under the lock. Null tells the caller that the list was empty and
    // its entry is the first.
    LIST_ENTRY* first = IsListEmpty(head) ? nullptr : head->Flink;
    InsertHeadList(head, entry);
    KeReleaseSpinLock(lock, old);
    return first;
}

LIST_ENTRY* ExInterlockedInsertTailList(LIST_ENTRY* head, LIST_ENTRY* entry, KSPIN_LOCK* lock) {
    KIRQL old;
    KeAcquireSpinLock(lock, &old);
    LIST_ENTRY* first = IsListEmpty(head) ? nullptr : head->Flink;
    InsertTailList(head, entry);
    KeReleaseSpinLock(lock, old);
    return first;
}

LIST_ENTRY* ExInterlockedRemoveHeadList(LIST_ENTRY* head, KSPIN_LOCK* lock) {
    KIRQL old;
    KeAcquireSpinLock(lock, &old);
    // The test for emptiness belongs under the lock: another task could take the last entry in
    // between, and RemoveHeadList on an empty list would return the head itself.
    LIST_ENTRY* e = IsListEmpty(head) ? nullptr : RemoveHeadList(head);
    KeReleaseSpinLock(lock, old);
    return e;
}

// ---- Pool

PVOID ExAllocatePoolWithTag(POOL_TYPE type, size_t bytes, ULONG tag) {
    return Kernel::current().allocate(type, bytes, tag);
}
void ExFreePool(PVOID p) {
    // No tag is known here, so the check is switched off and the 0 is not compared.
    Kernel::current().free(p, 0, false);
}
void ExFreePoolWithTag(PVOID p, ULONG tag) {
    Kernel::current().free(p, tag, true);
}

// ---- Time

namespace {
constexpr int64_t kUnixEpochIn1601Units = 116444736000000000LL;
}

void KeQuerySystemTime(LARGE_INTEGER* time) {
    // The scheduler's nanoseconds become 100-ns units, then move from the 1970 epoch to that of
    // 1601.
    time->QuadPart = Kernel::current().scheduler().calendarNow() / 100 + kUnixEpochIn1601Units;
}

ULONG KeQueryTickCountMs() {
    // The cast keeps the low part only. At 32 bits the count wraps after about 49.7 days, so
    // compare ticks by their difference.
    return ULONG(Kernel::current().uptimeMs());
}

namespace {
// A relative (negative) or absolute (positive) 100-ns time as a delay.
sched::Nanos delayOf(LONGLONG t) {
    // -10000 means 10000 * 100 ns, a delay of 1 ms. An absolute time already past, or 0, gives no
    // delay.
    if (t < 0) return -t * 100;
    LARGE_INTEGER now;
    KeQuerySystemTime(&now);
    return t > now.QuadPart ? (t - now.QuadPart) * 100 : 0;
}
}  // namespace

// ---- Events

namespace {
struct EventObject : Kernel::Object {
    explicit EventObject(EVENT_TYPE type, bool signaled)
        : event(type == SynchronizationEvent ? sched::Event::Kind::AutoReset
                                             : sched::Event::Kind::Manual,
                signaled) {}
    sched::Event event;
    // Counts tasks inside KeWaitForSingleObject, so that freeing the event's memory under them is
    // reported.
    int waiters = 0;
    std::string busy() const override { return waiters ? "an event that a task waits on" : ""; }
};

EventObject* eventOf(void* event) {
    Kernel& k = Kernel::current();
    auto* o = k.object<EventObject>(event);
    if (!o) {
        k.fault("event used before KeInitializeEvent");
        o = k.makeObject<EventObject>(event, SynchronizationEvent, false);
    }
    return o;
}
}  // namespace

void KeInitializeEvent(KEVENT* event, EVENT_TYPE type, BOOLEAN signaled) {
    Kernel::current().makeObject<EventObject>(event, type, signaled != 0);
}

LONG KeSetEvent(KEVENT* event, LONG, BOOLEAN) {
    EventObject* o = eventOf(event);
    // The state must be read before set() overwrites it, as the caller is told what it was.
    const LONG was = o->event.isSet() ? 1 : 0;
    o->event.set();
    return was;
}

void KeClearEvent(KEVENT* event) {
    eventOf(event)->event.reset();
}

LONG KeResetEvent(KEVENT* event) {
    EventObject* o = eventOf(event);
    const LONG was = o->event.isSet() ? 1 : 0;
    o->event.reset();
    return was;
}

LONG KeReadStateEvent(KEVENT* event) {
    return eventOf(event)->event.isSet() ? 1 : 0;
}

NTSTATUS KeWaitForSingleObject(PVOID object, KWAIT_REASON, KPROCESSOR_MODE, BOOLEAN,
                               LARGE_INTEGER* timeout) {
    // The object is looked up as an event, so passing anything else, such as a timer, is a fault.
    EventObject* o = eventOf(object);
    sched::Nanos t = sched::kInfinite;
    if (timeout) t = delayOf(timeout->QuadPart);
    // A zero timeout only polls and is allowed at dispatch level. No timeout means infinite, which
    // is non-zero, so it faults there too.
    if (t != 0 && KeGetCurrentIrql() != PASSIVE_LEVEL) {
        Kernel::current().fault("KeWaitForSingleObject at dispatch level");
        return STATUS_TIMEOUT;
    }
    ++o->waiters;
    const bool set = o->event.wait(t);
    --o->waiters;
    return set ? STATUS_SUCCESS : STATUS_TIMEOUT;
}

NTSTATUS KeDelayExecutionThread(KPROCESSOR_MODE, BOOLEAN, LARGE_INTEGER* interval) {
    if (KeGetCurrentIrql() != PASSIVE_LEVEL) {
        Kernel::current().fault("KeDelayExecutionThread at dispatch level");
        return STATUS_SUCCESS;
    }
    // A null interval becomes a sleep of 0.
    sched::Scheduler::sleep(interval ? delayOf(interval->QuadPart) : 0);
    return STATUS_SUCCESS;
}

// ---- DPCs

namespace {
struct DpcObject : Kernel::Object {
    uint64_t queuedTicket = 0;             // non-zero while queued
    PVOID arg1 = nullptr, arg2 = nullptr;  // of the queueing, as a KDPC keeps them
    std::string busy() const override { return queuedTicket ? "a queued DPC" : ""; }
};

DpcObject* dpcOf(KDPC* dpc) {
    Kernel& k = Kernel::current();
    auto* o = k.object<DpcObject>(dpc);
    if (!o) {
        k.fault("DPC used before KeInitializeDpc");
        o = k.makeObject<DpcObject>(dpc);
    }
    return o;
}

// Runs the DPC as its own dispatch-level task unless it was removed or its
// memory forgotten meanwhile. Tickets are never reused, so the ticket alone
// tells this queueing of this object; the routine keeps to two words, which
// the task holds without an allocation.
bool queueDpc(KDPC* dpc, PVOID arg1, PVOID arg2) {
    Kernel& k = Kernel::current();
    DpcObject* o = dpcOf(dpc);
    // A DPC is queued once at most: a second request returns false and the arguments of the first
    // stand.
    if (o->queuedTicket) return false;
    const uint64_t ticket = k.nextSerial();
    o->queuedTicket = ticket;
    o->arg1 = arg1;
    o->arg2 = arg2;
    k.scheduler().spawn(
        [dpc, ticket] {
            // The task can outlive the kernel it was queued on, hence the lookup that tolerates
            // none.
            Kernel* kk = Kernel::currentOrNull();
            if (!kk) return;
            auto* obj = kk->object<DpcObject>(dpc);
            if (!obj || obj->queuedTicket != ticket) return;
            // Cleared before the routine runs, so the routine may queue its own DPC again. The
            // arguments are read before the call, and obj isn't touched after it, because the
            // routine may free the memory.
            obj->queuedTicket = 0;
            if (dpc->DeferredRoutine)
                dpc->DeferredRoutine(dpc, dpc->DeferredContext, obj->arg1, obj->arg2);
        },
        {"dpc", sched::Level::Dispatch});
    return true;
}
}  // namespace

void KeInitializeDpc(KDPC* dpc, PKDEFERRED_ROUTINE routine, PVOID context) {
    Kernel& k = Kernel::current();
    dpc->DeferredRoutine = routine;
    dpc->DeferredContext = context;
    k.makeObject<DpcObject>(dpc);
}

BOOLEAN KeInsertQueueDpc(KDPC* dpc, PVOID arg1, PVOID arg2) {
    return queueDpc(dpc, arg1, arg2) ? TRUE : FALSE;
}

BOOLEAN KeRemoveQueueDpc(KDPC* dpc) {
    DpcObject* o = dpcOf(dpc);
    if (!o->queuedTicket) return FALSE;
    // The spawned task isn't withdrawn; it finds another ticket and does nothing. If ticket 7 is
    // removed and the DPC queued again as 9, the task of 7 returns and that of 9 runs the routine.
    o->queuedTicket = 0;
    return TRUE;
}

// ---- Kernel timers

namespace {
struct TimerObject : Kernel::Object {
    sched::Timer timer;
    uint64_t setTicket = 0;  // of the last KeSetTimer
    KDPC* dpc = nullptr;     // that set's, as a KTIMER keeps it
    bool signaled = false;
    std::string busy() const override { return timer.pending() ? "a set timer" : ""; }
};

TimerObject* timerOf(KTIMER* timer) {
    Kernel& k = Kernel::current();
    auto* o = k.object<TimerObject>(timer);
    if (!o) {
        k.fault("timer used before KeInitializeTimer");
        o = k.makeObject<TimerObject>(timer);
    }
    return o;
}
}  // namespace

void KeInitializeTimer(KTIMER* timer) {
    Kernel::current().makeObject<TimerObject>(timer);
}

// The expiry acts only for the set that armed it: a timer set again or
// made anew at that address meanwhile is left alone. Tickets are never
// reused, and the routine keeps to two words, which the timer holds without
// an allocation.
BOOLEAN KeSetTimer(KTIMER* timer, LARGE_INTEGER dueTime, KDPC* dpc) {
    Kernel& k = Kernel::current();
    TimerObject* o = timerOf(timer);
    // Taken before the timer is armed anew, since the result tells whether an earlier set was
    // still pending.
    const bool was = o->timer.pending();
    o->signaled = false;
    const uint64_t ticket = o->setTicket = k.nextSerial();
    o->dpc = dpc;
    o->timer.set(
        delayOf(dueTime.QuadPart),
        [timer, ticket] {
            Kernel* kk = Kernel::currentOrNull();
            if (!kk) return;
            auto* t = kk->object<TimerObject>(timer);
            if (!t || t->setTicket != ticket) return;
            t->signaled = true;
            // The DPC is looked up at expiry: if its memory was freed since the set, it is passed
            // over without a fault. It is queued as a task of its own rather than run here, and
            // one already queued stays queued once.
            if (t->dpc && kk->object<DpcObject>(t->dpc)) queueDpc(t->dpc, nullptr, nullptr);
        },
        sched::Level::Dispatch, 0, "kernel timer");
    return was ? TRUE : FALSE;
}

BOOLEAN KeCancelTimer(KTIMER* timer) {
    // Leaves the signaled state alone: a timer that had expired still reads as signaled.
    return timerOf(timer)->timer.cancel() ? TRUE : FALSE;
}

BOOLEAN KeReadStateTimer(KTIMER* timer) {
    // Set by the expiry and cleared by the next KeSetTimer; reading it changes nothing.
    return timerOf(timer)->signaled ? TRUE : FALSE;
}

// ---- Work items

bool ExQueueWorkItem(WORK_QUEUE_ITEM* item, WORK_QUEUE_TYPE) {
    Kernel& k = Kernel::current();
    if (item->queued) {
        k.fault("work item queued while it is already queued");
        return false;
    }
    // Asked before the item is marked as queued, so a refused item can be queued again. The caller
    // sees the same false as for an item queued twice, but without a fault.
    if (k.takeWorkItemRefusal()) return false;
    item->queued = true;
    k.scheduler().spawn(
        [item] {
            // The item is the caller's, read when the worker takes it up, as
            // a system worker does; the routine may free it.
            item->queued = false;
            if (PWORKER_THREAD_ROUTINE routine = item->WorkerRoutine) routine(item->Parameter);
        },
        {"system worker", sched::Level::Passive});
    return true;
}

// ---- Version and processors

BOOLEAN IoIsWdmVersionAvailable(UCHAR major, UCHAR minor) {
    int offered = -1;  // minor version of WDM 1.x, -1 for none
    switch (Kernel::current().edition()) {
        case win32::Edition::Win98:
            offered = 0x00;
            break;
        case win32::Edition::WinME:
            offered = 0x05;
            break;
        case win32::Edition::Win2000:
            offered = 0x10;
            break;
        case win32::Edition::WinXP:
            offered = 0x20;
            break;
        default:
            break;
    }
    if (offered < 0) return FALSE;
    if (major < 1) return TRUE;
    // With 0x10 offered, a request for 1.05 or 1.10, in hexadecimal, is met and one for 1.20 is
    // not. Major 2 or higher is never met, and major 0 is met wherever WDM exists at all.
    return major == 1 && minor <= offered ? TRUE : FALSE;
}

ULONG KeNumberProcessors() {
    // At least 1, and exactly 1 outside the NT family, as the constructor has adjusted the
    // configuration.
    return ULONG(Kernel::current().config().cpus);
}

BOOLEAN PsGetVersion(ULONG* major, ULONG* minor, ULONG* build, void*) {
    // The user-mode table's numbers; a 9x build number carries the version
    // in its high word there, and the kernel gives only the low one.
    const win32::VersionAnswer v = win32::editionVersion(Kernel::current().edition());
    if (major) *major = v.major;
    if (minor) *minor = v.minor;
    // A value such as 0x040A08AE is given as 0x08AE, which is 2222. Each of the three results is
    // optional and skipped when its pointer is null.
    if (build) *build = v.build & 0xFFFF;
    return FALSE;  // not a checked build
}

}  // namespace kern
