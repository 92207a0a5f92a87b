/*
 * Tests the simulated kernel's basic services: interrupt levels, spin locks, events, DPCs, timers,
 * work items, pool, version, time and files. Each test runs its calls inside the fixture's
 * scheduler on a simulated clock, so delays are exact and queued work runs only when the test
 * yields or sleeps. Misuse does not stop a run; it is recorded as a fault that the test reads
 * afterwards. File names on drive C end up in a directory of the fixture, where the results are
 * checked with ordinary host calls.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/kernel/wdm.h"
#include "platform/tests/kernel_fixture.h"

using namespace kern;
using kerntest::KernelFixture;

namespace {

// Kernel time-outs count in units of 100 ns, and a negative value means relative to now: 10 ms
// becomes -100000.
LARGE_INTEGER relativeMs(int64_t ms) {
    return LARGE_INTEGER{-ms * 10000};
}

TEST(KernelLevels, SpinLockRaisesToDispatchAndReportsMisuse) {
    KernelFixture f;
    f.run([] {
        KSPIN_LOCK lock;
        KeInitializeSpinLock(&lock);
        KIRQL old;
        EXPECT_EQ(KeGetCurrentIrql(), PASSIVE_LEVEL);
        KeAcquireSpinLock(&lock, &old);
        EXPECT_EQ(KeGetCurrentIrql(), DISPATCH_LEVEL);
        KIRQL again;
        // Reported as a fault instead of hanging the task. The first release below still restores
        // passive level from old.
        KeAcquireSpinLock(&lock, &again);  // the holder takes it twice
        KeReleaseSpinLock(&lock, old);
        EXPECT_EQ(KeGetCurrentIrql(), PASSIVE_LEVEL);
        KeReleaseSpinLock(&lock, old);  // not held
    });
    // An exact count, so that the correct acquire and release are shown to report nothing.
    ASSERT_EQ(f.faults.size(), 2u);
    EXPECT_TRUE(f.faulted("acquired twice"));
    EXPECT_TRUE(f.faulted("does not hold"));
}

TEST(KernelLevels, WaitingAtDispatchLevelIsAFaultButPollingIsNot) {
    KernelFixture f;
    f.run([] {
        KEVENT e;
        KeInitializeEvent(&e, SynchronizationEvent, FALSE);
        KIRQL old;
        KeRaiseIrql(DISPATCH_LEVEL, &old);
        // A zero time-out only polls and cannot block, so it is allowed at dispatch level. The 10
        // ms wait below may block and gives the one fault expected.
        LARGE_INTEGER zero{0};
        EXPECT_EQ(KeWaitForSingleObject(&e, Executive, KernelMode, FALSE, &zero), STATUS_TIMEOUT);
        LARGE_INTEGER t = relativeMs(10);
        KeWaitForSingleObject(&e, Executive, KernelMode, FALSE, &t);
        KeLowerIrql(old);
    });
    ASSERT_EQ(f.faults.size(), 1u);
    EXPECT_TRUE(f.faulted("dispatch level"));
}

TEST(KernelEvents, SynchronizationEventWakesOneWaiterPerSet) {
    KernelFixture f;
    int woken = 0;
    f.run([&] {
        // Static storage lets the spawned tasks reach the event without capturing it.
        static KEVENT e;
        KeInitializeEvent(&e, SynchronizationEvent, FALSE);
        for (int i = 0; i < 2; ++i)
            f.sched.spawn([&] {
                KeWaitForSingleObject(&e, Executive, KernelMode, FALSE, nullptr);
                ++woken;
            });
        // Both tasks must be waiting before the first set; otherwise the set would find no waiter
        // and leave the event signalled.
        sched::Scheduler::yield();
        // KeSetEvent returns the previous state, 0 for not signalled.
        EXPECT_EQ(KeSetEvent(&e, 0, FALSE), 0);
        LARGE_INTEGER t = relativeMs(1);
        KeDelayExecutionThread(KernelMode, FALSE, &t);
        // A synchronization event resets itself on releasing a waiter, so the second task sleeps
        // on until the next set.
        EXPECT_EQ(woken, 1);
        KeSetEvent(&e, 0, FALSE);
        KeDelayExecutionThread(KernelMode, FALSE, &t);
        EXPECT_EQ(woken, 2);
        // Set with nobody waiting: one later wait consumes it.
        KeSetEvent(&e, 0, FALSE);
        LARGE_INTEGER zero{0};
        EXPECT_EQ(KeWaitForSingleObject(&e, Executive, KernelMode, FALSE, &zero), STATUS_SUCCESS);
        EXPECT_EQ(KeWaitForSingleObject(&e, Executive, KernelMode, FALSE, &zero), STATUS_TIMEOUT);
    });
    EXPECT_TRUE(f.faults.empty());
}

TEST(KernelEvents, RelativeTimeOutOnTheSimulatedClock) {
    KernelFixture f;
    f.run([&] {
        KEVENT e;
        KeInitializeEvent(&e, NotificationEvent, FALSE);
        const auto before = f.sched.now();
        LARGE_INTEGER t = relativeMs(1500);
        EXPECT_EQ(KeWaitForSingleObject(&e, Executive, KernelMode, FALSE, &t), STATUS_TIMEOUT);
        // Equality is possible because the clock is simulated; on a real one a wait could run
        // over.
        EXPECT_EQ(f.sched.now() - before, sched::ms(1500));
    });
}

// Filled in by logDpc through the DPC's context pointer, so it has to outlive the queued DPC.
struct DpcLog {
    std::vector<std::string> calls;
    KIRQL level = PASSIVE_LEVEL;
};

void logDpc(KDPC*, PVOID context, PVOID, PVOID) {
    auto* log = static_cast<DpcLog*>(context);
    log->calls.push_back("dpc");
    log->level = KeGetCurrentIrql();
}

TEST(KernelDpcs, QueuedOnceRunsLaterAtDispatchLevel) {
    KernelFixture f;
    DpcLog log;
    f.run([&] {
        KDPC dpc;
        KeInitializeDpc(&dpc, logDpc, &log);
        EXPECT_TRUE(KeInsertQueueDpc(&dpc, nullptr, nullptr));
        // The DPC is still queued, so the second insert is refused and it runs once.
        EXPECT_FALSE(KeInsertQueueDpc(&dpc, nullptr, nullptr));
        EXPECT_TRUE(log.calls.empty());  // never inside the call
        LARGE_INTEGER t = relativeMs(1);
        KeDelayExecutionThread(KernelMode, FALSE, &t);
        EXPECT_EQ(log.calls.size(), 1u);
        EXPECT_EQ(log.level, DISPATCH_LEVEL);
        // Having run, the DPC may be queued again. Removing it before the task sleeps means it
        // never runs, so the count stays at 1.
        EXPECT_TRUE(KeInsertQueueDpc(&dpc, nullptr, nullptr));
        EXPECT_TRUE(KeRemoveQueueDpc(&dpc));
        KeDelayExecutionThread(KernelMode, FALSE, &t);
        EXPECT_EQ(log.calls.size(), 1u);
    });
}

TEST(KernelTimers, FiresItsDpcOnceAndCancelReportsWhetherItWasSet) {
    KernelFixture f;
    DpcLog log;
    f.run([&] {
        KTIMER timer;
        KDPC dpc;
        KeInitializeTimer(&timer);
        KeInitializeDpc(&dpc, logDpc, &log);
        // The return value tells whether the timer was already set: FALSE here, TRUE for the
        // second call, which replaces the first setting.
        EXPECT_FALSE(KeSetTimer(&timer, relativeMs(500), &dpc));
        EXPECT_TRUE(KeSetTimer(&timer, relativeMs(500), &dpc));  // replaces
        LARGE_INTEGER t = relativeMs(499);
        KeDelayExecutionThread(KernelMode, FALSE, &t);
        EXPECT_TRUE(log.calls.empty());
        // 499 + 2 = 501 ms, just past the due time of 500. One entry in the log shows that the
        // replaced setting did not fire as well.
        t = relativeMs(2);
        KeDelayExecutionThread(KernelMode, FALSE, &t);
        EXPECT_EQ(log.calls.size(), 1u);
        EXPECT_TRUE(KeReadStateTimer(&timer));
        // An expired timer is no longer set, so there is nothing to cancel even though it is still
        // signalled.
        EXPECT_FALSE(KeCancelTimer(&timer));
        KeSetTimer(&timer, relativeMs(100), &dpc);
        EXPECT_TRUE(KeCancelTimer(&timer));
        // Sleeps well past the cancelled 100 ms to show that its DPC does not run.
        t = relativeMs(200);
        KeDelayExecutionThread(KernelMode, FALSE, &t);
        EXPECT_EQ(log.calls.size(), 1u);
    });
}

TEST(KernelTimers, FreeingPoolThatHoldsASetTimerIsAFault) {
    KernelFixture f;
    f.run([] {
        auto* timer = static_cast<KTIMER*>(
            ExAllocatePoolWithTag(NonPagedPool, sizeof(KTIMER), poolTag('T', 'e', 's', 't')));
        KeInitializeTimer(timer);
        KeSetTimer(timer, relativeMs(100), nullptr);
        // The timer is still set and would leave the kernel pointing into freed memory, so this
        // has to be reported. A driver must cancel the timer first.
        ExFreePool(timer);
    });
    EXPECT_TRUE(f.faulted("a set timer"));
}

// The context is a plain int owned by the test, which has to outlive the queued item.
void countWork(PVOID p) {
    ++*static_cast<int*>(p);
}

TEST(KernelWorkItems, RunOnceAtPassiveLevelAndCanBeRefused) {
    KernelFixture f;
    int runs = 0;
    f.run([&] {
        WORK_QUEUE_ITEM item;
        ExInitializeWorkItem(&item, countWork, &runs);
        KIRQL old;
        KeRaiseIrql(DISPATCH_LEVEL, &old);  // may be queued from dispatch level
        EXPECT_TRUE(ExQueueWorkItem(&item, DelayedWorkQueue));
        KeLowerIrql(old);
        // Queueing only hands the item over; it runs once this task sleeps.
        EXPECT_EQ(runs, 0);
        LARGE_INTEGER t = relativeMs(1);
        KeDelayExecutionThread(KernelMode, FALSE, &t);
        EXPECT_EQ(runs, 1);
        // Refuses just the next request: the first call below fails, the second is accepted, and
        // the count goes from 1 to 2, not 3.
        f.kernel.refuseWorkItems(1);
        EXPECT_FALSE(ExQueueWorkItem(&item, DelayedWorkQueue));
        EXPECT_TRUE(ExQueueWorkItem(&item, DelayedWorkQueue));
        KeDelayExecutionThread(KernelMode, FALSE, &t);
        EXPECT_EQ(runs, 2);
    });
}

TEST(KernelPool, TaggedAccountingAndInjectedFailures) {
    KernelFixture f;
    const ULONG tag = poolTag('Q', 'L', '5', '1');
    f.run([&] {
        void* a = ExAllocatePoolWithTag(NonPagedPool, 100, tag);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(f.kernel.poolInUse(tag).bytes, 100u);
        // Lets one allocation with this tag pass and fails one after it: b succeeds, c is null and
        // d succeeds. The allocation with the other tag does not use up the count.
        f.kernel.failAllocations(tag, 1, 1);  // the second one with this tag fails
        void* other = ExAllocatePoolWithTag(NonPagedPool, 8, poolTag('W', 'L', 'A', 'N'));
        void* b = ExAllocatePoolWithTag(NonPagedPool, 8, tag);
        void* c = ExAllocatePoolWithTag(NonPagedPool, 8, tag);
        void* d = ExAllocatePoolWithTag(NonPagedPool, 8, tag);
        EXPECT_NE(other, nullptr);
        EXPECT_NE(b, nullptr);
        EXPECT_EQ(c, nullptr);
        EXPECT_NE(d, nullptr);
        EXPECT_EQ(f.kernel.failedAllocations(), 1u);
        // c is left out because its allocation failed.
        for (void* p : {a, other, b, d}) ExFreePool(p);
        // Without a tag the figures cover the whole pool, so a leak under either tag would show.
        EXPECT_EQ(f.kernel.poolInUse().allocations, 0u);
        ExFreePool(a);  // twice
    });
    EXPECT_TRUE(f.faulted("not an allocated pool block"));
}

TEST(KernelVersion, WdmVersionAndProcessorsFollowTheEdition) {
    // cpus is what the fixture is given and processors what the kernel must report. They differ
    // for Windows ME, where 4 are given and 1 is reported; XP reports both of its 2.
    struct Case {
        win32::Edition edition;
        int cpus;
        bool wdm120, wdm110, wdm105;
        ULONG processors;
        ULONG major, minor, build;
    } cases[] = {
        {win32::Edition::WinXP, 2, true, true, true, 2, 5, 1, 2600},
        {win32::Edition::Win2000, 1, false, true, true, 1, 5, 0, 2195},
        {win32::Edition::WinME, 4, false, false, true, 1, 4, 90, 3000},
        {win32::Edition::Win98, 1, false, false, false, 1, 4, 10, 2222},
        {win32::Edition::Win95, 1, false, false, false, 1, 4, 0, 950},
    };
    for (const Case& c : cases) {
        KernelFixture f(c.edition, c.cpus);
        f.run([&] {
            // The minor version is hexadecimal, so 0x20 stands for WDM 1.20. The result is an
            // integer truth value, hence the comparison with 0.
            EXPECT_EQ(IoIsWdmVersionAvailable(1, 0x20) != 0, c.wdm120);
            EXPECT_EQ(IoIsWdmVersionAvailable(1, 0x10) != 0, c.wdm110);
            EXPECT_EQ(IoIsWdmVersionAvailable(1, 0x05) != 0, c.wdm105);
            EXPECT_EQ(KeNumberProcessors(), c.processors);
            ULONG major = 0, minor = 0, build = 0;
            // PsGetVersion returns TRUE only on a checked build; the last argument, the service
            // pack string, is optional.
            EXPECT_FALSE(PsGetVersion(&major, &minor, &build, nullptr));
            EXPECT_EQ(major, c.major);
            EXPECT_EQ(minor, c.minor);
            EXPECT_EQ(build, c.build);
        });
    }
}

TEST(KernelTime, SystemTimeCountsFrom1601InHundredNanoseconds) {
    KernelFixture f;
    f.run([&] {
        LARGE_INTEGER a, b;
        KeQuerySystemTime(&a);
        LARGE_INTEGER t = relativeMs(250);
        KeDelayExecutionThread(KernelMode, FALSE, &t);
        KeQuerySystemTime(&b);
        // 250 ms times 10,000 units per millisecond.
        EXPECT_EQ(b.QuadPart - a.QuadPart, 2'500'000);
        // 2003-06-02 lies between 2000 and 2010.
        EXPECT_GT(a.QuadPart, 125911584000000000LL);
        EXPECT_LT(a.QuadPart, 129067776000000000LL);
    });
}

TEST(KernelFiles, TraceFileOnDriveCIsOwnerOnlyAndRewrittenAtOffsets) {
    KernelFixture f;
    f.run([] {
        UNICODE_STRING name;
        RtlInitUnicodeString(&name, u"\\DOSDEVICES\\C:\\CLTrace.U0");
        HANDLE h;
        IO_STATUS_BLOCK io;
        ASSERT_EQ(ZwCreateFile(&h, GENERIC_WRITE, &name, &io, FILE_OVERWRITE_IF), STATUS_SUCCESS);
        LARGE_INTEGER at{0};
        EXPECT_EQ(ZwWriteFile(h, &io, "hello", 5, &at), STATUS_SUCCESS);
        // Each write names its own offset; 5 continues right after "hello".
        at.QuadPart = 5;
        EXPECT_EQ(ZwWriteFile(h, &io, " world", 6, &at), STATUS_SUCCESS);
        EXPECT_EQ(ZwClose(h), STATUS_SUCCESS);
    });
    const auto path = f.dir / "C" / "CLTrace.U0";
    // Read back after the handle was closed, as an ordinary file on the host.
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "hello world");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits. 0600 is read and write for the owner and nothing for
    // group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(KernelFiles, LinksAndNamesOutsideDriveCAreRefused) {
    KernelFixture f;
    // The link target does not exist, so an open that followed the link would create it; the check
    // after the run looks for exactly that.
    std::filesystem::create_symlink(f.dir / "elsewhere", f.dir / "C" / "CLTrace.U1");
    f.run([] {
        // The link is denied, while another drive and a path climbing out of C are reported as
        // path not found.
        struct Case {
            const char16_t* name;
            NTSTATUS expected;
        } cases[] = {
            {u"\\DOSDEVICES\\C:\\CLTrace.U1", STATUS_ACCESS_DENIED},
            {u"\\DOSDEVICES\\D:\\CLTrace.U0", STATUS_OBJECT_PATH_NOT_FOUND},
            {u"\\DOSDEVICES\\C:\\..\\escape", STATUS_OBJECT_PATH_NOT_FOUND},
        };
        for (const Case& c : cases) {
            UNICODE_STRING name;
            RtlInitUnicodeString(&name, c.name);
            HANDLE h;
            IO_STATUS_BLOCK io;
            EXPECT_EQ(ZwCreateFile(&h, GENERIC_WRITE, &name, &io, FILE_OVERWRITE_IF), c.expected);
        }
    });
    EXPECT_FALSE(std::filesystem::exists(f.dir / "elsewhere"));
}

}  // namespace
