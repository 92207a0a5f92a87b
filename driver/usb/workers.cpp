// The two workers that run all transport work, and the 500-ms tick.
#include "driver/usb/receive.h"
#include "driver/usb/request_state.h"
#include "driver/usb/spin_guard.h"
#include "driver/usb/transport.h"

using namespace kern;

namespace {

constexpr LONG kBitTick = 0x10;
constexpr LONG kBitPumps = 0x20;
constexpr LONG kBitReceived = 0x100;
constexpr LONG kBitResetBulkIn = 0x10000;
constexpr LONG kBitResetBulkOut = 0x20000;
constexpr LONG kBitResetInterrupt = 0x40000;
constexpr LONG kBitTraceFlush = 0x1000000;

struct WorkEntry {
    int queue;
    LONG bits;
};
// Index: its queue (0 the work item, 1 the DPC) and pending bits.
constexpr WorkEntry kWork[] = {
    {0, kBitTick},
    {1, kBitPumps},
    {1, 0x100 | kBitPumps},
    {1, 0x200 | kBitPumps},
    {1, 0x1000 | kBitPumps},
    {1, 0x2000 | kBitPumps},
    {1, 0x4000 | kBitPumps},
    {0, kBitResetBulkIn | kBitPumps},
    {0, kBitResetBulkOut | kBitPumps},
    {0, kBitResetInterrupt | kBitPumps},
    {0, kBitTraceFlush},
};

bool queueWorker(USBDevice* d, int queue) {
    if (queue == 1) {
        KeInsertQueueDpc(&d->workerDpc, nullptr, nullptr);
        return true;
    }
    return ExQueueWorkItem(&d->workItem, DelayedWorkQueue);
}

// Queues the worker when it is not queued or running already.
void kick(USBDevice* d, int queue) {
    USBWorkerQueue& w = d->workers[queue];
    if (InterlockedExchange(&w.scheduled, 1) == 0 && !queueWorker(d, queue))
        InterlockedExchange(&w.scheduled, 0);
}

// Reliable messages waiting for their acknowledgement: a header-only
// message every second tick, so that the bridge says what it lacks, and the
// protocol reset after 20.
void watchAcknowledgements(USBDevice* d) {
    bool reset = false, keepAlive = false;
    {
        SpinGuard guard(d->protocolLock);
        if (MessageListCount(&d->awaitingAck) > 0) {
            ++d->ticksWithoutAck;
            if (d->ticksWithoutAck >= kTicksWithoutAckReset)
                reset = true;
            else
                keepAlive = d->ticksWithoutAck % 2 == 0;
        }
    }
    if (reset) USBResetProtocol(d);
    if (keepAlive) USBQueueHeaderMessage(d);
}

void tickRoutine(KDPC*, PVOID context, PVOID, PVOID) {
    auto* d = static_cast<USBDevice*>(context);
    InterlockedIncrement(&d->tickActive);
    // The countdown and the acknowledgement watch run here, not in the
    // tick's work item: deferred work waiting there for an answer must hold
    // up neither its own time-out nor the keep-alive that lets the bridge
    // ask again for what it lost.
    USBRequestTimeout(d);
    watchAcknowledgements(d);
    USBSchedule(kWorkTick, d);
    InterlockedIncrement(&d->tickCount);
    if (USBIsRunning(d) && !d->tickStopped) {
        LARGE_INTEGER due;
        due.QuadPart = -LONGLONG(kTickMs) * 10000;
        KeSetTimer(&d->tickTimer, due, &d->tickDpc);
    }
    InterlockedDecrement(&d->tickActive);
}

void startInterruptOrBulkReads(USBDevice* d) {
    if (d->retired && USBIsRunning(d) && d->interruptIn &&
        MessageListCount(&d->interruptReading) < d->interruptReadsAllowed &&
        !d->interruptResetPending) {
        USBStartInterruptRead(d);
    } else if (!d->bulkInResetPending && MessageListCount(&d->reading) < d->readLimit) {
        USBStartReads(d);
    }
}

}  // namespace

void USBSchedule(int index, USBDevice* d) {
    if (!d || index < 0 || index > kWorkTraceFlush) return;
    const WorkEntry& e = kWork[index];
    USBSetBits(&d->workers[e.queue].pending, e.bits);
    kick(d, e.queue);
}

void USBWorker(USBDevice* d, int queue) {
    USBWorkerQueue& w = d->workers[queue];
    if (InterlockedExchange(&w.running, 1) == 1) return;
    while (USBIsRunning(d)) {
        const LONG bits = InterlockedExchange(&w.pending, 0);
        if (bits == 0) break;
        if (bits & kBitTick) USBTick(d);
        if (bits & kBitTraceFlush) TraceFlushService(&d->trace);
        if (!TraceSwitchOn() && TraceFileOpen(&d->trace)) USBSchedule(kWorkTraceFlush, d);
        if (!(bits & kBitPumps)) continue;
        if (USBIsRunning(d)) {
            if (bits & kBitResetBulkIn) USBResetBulkIn(d);
            if (bits & kBitResetBulkOut) USBResetBulkOut(d);
            if (bits & kBitResetInterrupt) USBResetInterrupt(d);
        }
        startInterruptOrBulkReads(d);
        if (bits & kBitReceived) USBProcessReceived(d);
        USBSendQueue(d);
    }
    InterlockedExchange(&w.running, 0);
    InterlockedExchange(&w.scheduled, 0);
    // Work that came after the last look at the pending bits is not lost.
    if (w.pending != 0 && USBIsRunning(d)) kick(d, queue);
}

void USBTick(USBDevice* d) {
    if (InterlockedExchange(&d->reevaluate, 0) && !(d->state & kUsbDestroying) && !d->suspending)
        USBSetBits(&d->state, kUsbOpen);
    if (d->tickCount % 2 == 0) USBUpper(d).sendAccounting(USBHeldMessages(d));
    if (!d->retired && !d->bulkInResetPending && MessageListCount(&d->reading) == 0)
        USBSchedule(kWorkStartReads, d);

    USBUpper(d).requestTimer();
    USBUpper(d).deferredWork();
}

void USBInitTick(USBDevice* d) {
    KeInitializeTimer(&d->tickTimer);
    KeInitializeDpc(&d->tickDpc, tickRoutine, d);
}

void USBStartTick(USBDevice* d) {
    InterlockedExchange(&d->tickStopped, 0);
    LARGE_INTEGER due;
    due.QuadPart = -LONGLONG(kTickMs) * 10000;
    KeSetTimer(&d->tickTimer, due, &d->tickDpc);
}

void USBCancelTick(USBDevice* d) {
    InterlockedExchange(&d->tickStopped, 1);
    KeCancelTimer(&d->tickTimer);
    KeRemoveQueueDpc(&d->tickDpc);
}
