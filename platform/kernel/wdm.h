// The kernel calls the driver makes: status values, levels, spin locks,
// events, kernel timers with DPCs, DPCs queued directly, system work items,
// tagged pool, interlocked operations and lists, IRPs and the lower device,
// the system time, the version and processor count of the machine's
// edition, and files written by kernel name.
//
// Every routine here runs on the machine's simulated CPU (platform/sched):
// one task at a time, each at passive or dispatch level. Rules the driver
// may rely on are written at each declaration. Breaking a level rule
// (waiting at dispatch level, taking a spin lock twice, releasing one not
// held, touching paged pool at dispatch level) is reported at once as a
// machine fault, as Windows would have stopped with a bug check.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kern {

using UCHAR = uint8_t;
using USHORT = uint16_t;
using ULONG = uint32_t;
using LONG = int32_t;
using ULONGLONG = uint64_t;
using LONGLONG = int64_t;
using BOOLEAN = uint8_t;
using WCHAR = char16_t;
using PVOID = void*;
using ULONG_PTR = uintptr_t;
using NTSTATUS = int32_t;
using KIRQL = UCHAR;

inline constexpr BOOLEAN TRUE = 1;
inline constexpr BOOLEAN FALSE = 0;

constexpr NTSTATUS ntStatus(uint32_t v) {
    return static_cast<NTSTATUS>(v);
}
// Success and informational classes (top bit clear) count as success.
constexpr bool NT_SUCCESS(NTSTATUS s) {
    return s >= 0;
}

inline constexpr NTSTATUS STATUS_SUCCESS = 0;
inline constexpr NTSTATUS STATUS_TIMEOUT = 0x00000102;
inline constexpr NTSTATUS STATUS_PENDING = 0x00000103;
inline constexpr NTSTATUS STATUS_UNSUCCESSFUL = ntStatus(0xC0000001);
inline constexpr NTSTATUS STATUS_NOT_IMPLEMENTED = ntStatus(0xC0000002);
inline constexpr NTSTATUS STATUS_INVALID_PARAMETER = ntStatus(0xC000000D);
inline constexpr NTSTATUS STATUS_MORE_PROCESSING_REQUIRED = ntStatus(0xC0000016);
inline constexpr NTSTATUS STATUS_NO_MEMORY = ntStatus(0xC0000017);
inline constexpr NTSTATUS STATUS_ACCESS_DENIED = ntStatus(0xC0000022);
inline constexpr NTSTATUS STATUS_BUFFER_TOO_SMALL = ntStatus(0xC0000023);
inline constexpr NTSTATUS STATUS_OBJECT_NAME_INVALID = ntStatus(0xC0000033);
inline constexpr NTSTATUS STATUS_OBJECT_NAME_NOT_FOUND = ntStatus(0xC0000034);
inline constexpr NTSTATUS STATUS_OBJECT_PATH_NOT_FOUND = ntStatus(0xC000003A);
inline constexpr NTSTATUS STATUS_DATA_OVERRUN = ntStatus(0xC000003C);
inline constexpr NTSTATUS STATUS_INSUFFICIENT_RESOURCES = ntStatus(0xC000009A);
inline constexpr NTSTATUS STATUS_DEVICE_NOT_CONNECTED = ntStatus(0xC000009D);
inline constexpr NTSTATUS STATUS_PIPE_NOT_AVAILABLE = ntStatus(0xC00000AC);
inline constexpr NTSTATUS STATUS_IO_TIMEOUT = ntStatus(0xC00000B5);
inline constexpr NTSTATUS STATUS_NOT_SUPPORTED = ntStatus(0xC00000BB);
inline constexpr NTSTATUS STATUS_CANCELLED = ntStatus(0xC0000120);
inline constexpr NTSTATUS STATUS_IO_DEVICE_ERROR = ntStatus(0xC0000185);
inline constexpr NTSTATUS STATUS_CONNECTION_DISCONNECTED = ntStatus(0xC000020C);

// ---- Levels

inline constexpr KIRQL PASSIVE_LEVEL = 0;
inline constexpr KIRQL DISPATCH_LEVEL = 2;

// The level of the running context: passive in initialization, halt, work
// items, PnP and shutdown handlers and tool threads; dispatch in DPCs,
// timer routines, completion routines and the NDIS handlers that NDIS
// calls at dispatch level (see ndis.h).
KIRQL KeGetCurrentIrql();
// Raising to a lower level, or lowering to a higher one, is a fault.
void KeRaiseIrql(KIRQL newIrql, KIRQL* oldIrql);
void KeLowerIrql(KIRQL newIrql);

// ---- Spin locks

// Acquire raises to dispatch level and stores the level to give back;
// release restores it. A second acquire by the holder, or a release by a
// task that does not hold it, is a fault. Never wait while holding one.
// The kernel keeps each object's state (spin lock, event, timer, DPC) by its
// address; freeing the pool block that holds an object forgets it (a fault
// while a timer is set, a DPC queued or a task waits on it).
struct KSPIN_LOCK {
    ULONG_PTR Reserved = 0;
};
void KeInitializeSpinLock(KSPIN_LOCK* lock);
void KeAcquireSpinLock(KSPIN_LOCK* lock, KIRQL* oldIrql);
void KeReleaseSpinLock(KSPIN_LOCK* lock, KIRQL oldIrql);
// The caller is already at dispatch level (a fault otherwise).
void KeAcquireSpinLockAtDpcLevel(KSPIN_LOCK* lock);
void KeReleaseSpinLockFromDpcLevel(KSPIN_LOCK* lock);

// ---- Interlocked operations (any level; atomic with respect to every context)

// Inline: the transport takes dozens per frame, and a call into the
// kernel's module for each costs more than the locked instruction.
inline LONG InterlockedExchange(volatile LONG* target, LONG value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand) {
    LONG expected = comparand;
    __atomic_compare_exchange_n(target, &expected, exchange, false, __ATOMIC_SEQ_CST,
                                __ATOMIC_SEQ_CST);
    return expected;
}
// Returns the new value.
inline LONG InterlockedIncrement(volatile LONG* target) {
    return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedDecrement(volatile LONG* target) {
    return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST);
}
// Returns the old value.
inline LONG InterlockedExchangeAdd(volatile LONG* target, LONG value) {
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}

// ---- Doubly linked lists

struct LIST_ENTRY {
    LIST_ENTRY* Flink;
    LIST_ENTRY* Blink;
};
using PLIST_ENTRY = LIST_ENTRY*;

inline void InitializeListHead(LIST_ENTRY* head) {
    head->Flink = head->Blink = head;
}
inline bool IsListEmpty(const LIST_ENTRY* head) {
    return head->Flink == head;
}
inline void InsertHeadList(LIST_ENTRY* head, LIST_ENTRY* entry) {
    entry->Flink = head->Flink;
    entry->Blink = head;
    head->Flink->Blink = entry;
    head->Flink = entry;
}
inline void InsertTailList(LIST_ENTRY* head, LIST_ENTRY* entry) {
    entry->Flink = head;
    entry->Blink = head->Blink;
    head->Blink->Flink = entry;
    head->Blink = entry;
}
// True when the list became empty.
inline bool RemoveEntryList(LIST_ENTRY* entry) {
    LIST_ENTRY* f = entry->Flink;
    LIST_ENTRY* b = entry->Blink;
    b->Flink = f;
    f->Blink = b;
    return f == b;
}
// The head's first entry, or the head itself when the list is empty.
inline LIST_ENTRY* RemoveHeadList(LIST_ENTRY* head) {
    LIST_ENTRY* e = head->Flink;
    if (e != head) RemoveEntryList(e);
    return e;
}
// The same under the given spin lock, from any level up to dispatch. The
// removing form returns null when the list is empty; the inserting forms
// return the entry that was first before (null when the list was empty).
LIST_ENTRY* ExInterlockedInsertHeadList(LIST_ENTRY* head, LIST_ENTRY* entry, KSPIN_LOCK* lock);
LIST_ENTRY* ExInterlockedInsertTailList(LIST_ENTRY* head, LIST_ENTRY* entry, KSPIN_LOCK* lock);
LIST_ENTRY* ExInterlockedRemoveHeadList(LIST_ENTRY* head, KSPIN_LOCK* lock);

// The record that holds a list entry; the record must be standard-layout.
#define CONTAINING_RECORD(address, type, field) \
    (reinterpret_cast<type*>(reinterpret_cast<char*>(address) - offsetof(type, field)))

// ---- Pool

enum POOL_TYPE { NonPagedPool = 0, PagedPool = 1 };

// Any level for non-paged pool, passive only for paged pool. Returns null
// when the machine is out of memory (a test can make any allocation fail,
// by tag or by count; see kernel.h). The memory is not zeroed.
PVOID ExAllocatePoolWithTag(POOL_TYPE type, size_t bytes, ULONG tag);
// Any level; the pointer must come from ExAllocatePoolWithTag (a fault
// otherwise, and for a second free).
void ExFreePool(PVOID p);
void ExFreePoolWithTag(PVOID p, ULONG tag);

// Pool tags as the driver writes them: the four characters in memory order.
constexpr ULONG poolTag(char a, char b, char c, char d) {
    return ULONG(uint8_t(a)) | ULONG(uint8_t(b)) << 8 | ULONG(uint8_t(c)) << 16 |
           ULONG(uint8_t(d)) << 24;
}

// ---- Time

// 100-ns units: relative times are negative, absolute ones positive.
struct LARGE_INTEGER {
    LONGLONG QuadPart = 0;
};

// System time in 100-ns units since 1601-01-01, on the machine's clock.
void KeQuerySystemTime(LARGE_INTEGER* time);
// Milliseconds since boot, in the machine's clock.
ULONG KeQueryTickCountMs();

// ---- Events

enum EVENT_TYPE { NotificationEvent = 0, SynchronizationEvent = 1 };
enum KWAIT_REASON { Executive = 0 };
enum KPROCESSOR_MODE { KernelMode = 0, UserMode = 1 };

// A synchronization event wakes one waiter per set (or stays set until one
// wait consumes it); a notification event stays set and wakes all waiters.
struct KEVENT {
    ULONG_PTR Reserved = 0;
};
void KeInitializeEvent(KEVENT* event, EVENT_TYPE type, BOOLEAN signaled);
// Any level. Returns the previous state (non-zero when it was set).
LONG KeSetEvent(KEVENT* event, LONG increment, BOOLEAN wait);
void KeClearEvent(KEVENT* event);
LONG KeResetEvent(KEVENT* event);
LONG KeReadStateEvent(KEVENT* event);

// Waits on a KEVENT. Passive level only, unless the time-out is zero
// (polling is allowed at dispatch level). timeout null: no time-out;
// negative: relative, in 100-ns units. Returns STATUS_SUCCESS when the
// event was set, STATUS_TIMEOUT when the time passed first.
NTSTATUS KeWaitForSingleObject(PVOID object, KWAIT_REASON reason, KPROCESSOR_MODE mode,
                               BOOLEAN alertable, LARGE_INTEGER* timeout);
// Passive level: sleeps for the relative interval.
NTSTATUS KeDelayExecutionThread(KPROCESSOR_MODE mode, BOOLEAN alertable, LARGE_INTEGER* interval);

// ---- DPCs and kernel timers

struct KDPC;
using PKDEFERRED_ROUTINE = void (*)(KDPC* dpc, PVOID context, PVOID arg1, PVOID arg2);

// A deferred procedure call: its routine runs later as a task of its own
// at dispatch level, never inside KeInsertQueueDpc.
struct KDPC {
    PKDEFERRED_ROUTINE DeferredRoutine = nullptr;
    PVOID DeferredContext = nullptr;
};
void KeInitializeDpc(KDPC* dpc, PKDEFERRED_ROUTINE routine, PVOID context);
// Any level. FALSE when the DPC is already queued (it then runs once).
BOOLEAN KeInsertQueueDpc(KDPC* dpc, PVOID arg1, PVOID arg2);
// TRUE when it was queued and is now removed.
BOOLEAN KeRemoveQueueDpc(KDPC* dpc);

// One-shot kernel timer: when it expires its DPC is queued (the routine
// runs at dispatch level and may set the timer again).
struct KTIMER {
    ULONG_PTR Reserved = 0;
};
void KeInitializeTimer(KTIMER* timer);
// Any level. dueTime negative: relative, 100-ns units. Returns TRUE when
// the timer was already set (the earlier setting is replaced).
BOOLEAN KeSetTimer(KTIMER* timer, LARGE_INTEGER dueTime, KDPC* dpc);
// TRUE when the timer was set and is now cancelled. A DPC already queued
// or running is not affected.
BOOLEAN KeCancelTimer(KTIMER* timer);
BOOLEAN KeReadStateTimer(KTIMER* timer);  // TRUE once expired

// ---- System work items

enum WORK_QUEUE_TYPE { CriticalWorkQueue = 0, DelayedWorkQueue = 1 };
using PWORKER_THREAD_ROUTINE = void (*)(PVOID parameter);

struct WORK_QUEUE_ITEM {
    PWORKER_THREAD_ROUTINE WorkerRoutine = nullptr;
    PVOID Parameter = nullptr;
    bool queued = false;  // stand-in bookkeeping
};
inline void ExInitializeWorkItem(WORK_QUEUE_ITEM* item, PWORKER_THREAD_ROUTINE routine,
                                 PVOID parameter) {
    item->WorkerRoutine = routine;
    item->Parameter = parameter;
    item->queued = false;
}
// Any level. The routine runs once, later, as a passive-level task of a
// system worker (it may wait), never inside the call. Queueing an item that
// is already queued is a fault. Returns false when the machine refuses the
// item (a test knob; the real call cannot report it, callers must cope).
bool ExQueueWorkItem(WORK_QUEUE_ITEM* item, WORK_QUEUE_TYPE queue);

// ---- Version and processors

// TRUE when the machine's edition offers WDM major.minor: 98 offers 1.00,
// ME 1.05, 2000 1.10, XP 1.20 (and every lower version).
BOOLEAN IoIsWdmVersionAvailable(UCHAR major, UCHAR minor);
// The processors of the machine (its settings); 95, 98 and ME have one.
ULONG KeNumberProcessors();
// The NT family's build and version (2000: 5.0, XP: 5.1; 98/ME: 4.10/4.90).
BOOLEAN PsGetVersion(ULONG* major, ULONG* minor, ULONG* build, void* csdVersion);

// ---- Devices and IRPs

struct IRP;
struct DEVICE_OBJECT;
using PIRP = IRP*;
using PDEVICE_OBJECT = DEVICE_OBJECT*;

inline constexpr UCHAR IRP_MJ_CREATE = 0x00;
inline constexpr UCHAR IRP_MJ_CLOSE = 0x02;
inline constexpr UCHAR IRP_MJ_DEVICE_CONTROL = 0x0E;
inline constexpr UCHAR IRP_MJ_INTERNAL_DEVICE_CONTROL = 0x0F;

// The USB bus's internal device-control code (usb.h says what it carries).
inline constexpr ULONG IOCTL_INTERNAL_USB_SUBMIT_URB = 0x00220003;

struct IO_STATUS_BLOCK {
    NTSTATUS Status = 0;
    ULONG_PTR Information = 0;
};

using PIO_COMPLETION_ROUTINE = NTSTATUS (*)(PDEVICE_OBJECT device, PIRP irp, PVOID context);

struct IO_STACK_LOCATION {
    UCHAR MajorFunction = 0;
    UCHAR MinorFunction = 0;
    struct {
        struct {
            ULONG OutputBufferLength;
            ULONG InputBufferLength;
            ULONG IoControlCode;
            PVOID Type3InputBuffer;
        } DeviceIoControl;
        struct {
            PVOID Argument1;  // IOCTL_INTERNAL_USB_SUBMIT_URB: the URB
            PVOID Argument2;
        } Others;
    } Parameters{};
    PIO_COMPLETION_ROUTINE CompletionRoutine = nullptr;
    PVOID Context = nullptr;
    UCHAR Control = 0;  // which outcomes call the routine (SL_INVOKE_ON_*)
};
inline constexpr UCHAR SL_INVOKE_ON_SUCCESS = 0x40;
inline constexpr UCHAR SL_INVOKE_ON_ERROR = 0x80;
inline constexpr UCHAR SL_INVOKE_ON_CANCEL = 0x20;

inline constexpr int kMaxIrpStack = 4;

// An I/O request packet. The driver allocates one per message and reuses it
// after each completion (IoReuseIrp). It holds one stack location per
// device below the allocator plus the allocator's own.
struct IRP {
    IO_STATUS_BLOCK IoStatus;
    BOOLEAN Cancel = FALSE;  // set by IoCancelIrp
    char StackCount = 0;
    char CurrentLocation = 0;  // 1-based; StackCount + 1 when not yet sent
    IO_STACK_LOCATION Stack[kMaxIrpStack + 1];
    // Stand-in bookkeeping: not for the driver.
    DEVICE_OBJECT* holder = nullptr;  // the device the IRP was sent to
    bool builtByIo = false;           // IoBuildDeviceIoControlRequest: freed by the I/O manager
    KEVENT* userEvent = nullptr;
    IO_STATUS_BLOCK* userIosb = nullptr;
    bool inFlight = false;
};

// A device object: the adapter's physical and functional objects that NDIS
// hands over, and the USB bus's object for the port, to which all I/O goes.
struct DEVICE_OBJECT {
    char StackSize = 1;  // stack locations an IRP sent here needs
    // Stand-in: the object that serves IRPs sent to this device.
    struct Handler {
        virtual ~Handler() = default;
        // Called by IoCallDriver with the IRP's current location set.
        virtual NTSTATUS dispatch(DEVICE_OBJECT* device, IRP* irp) = 0;
        // IoCancelIrp of an IRP this device holds.
        virtual void cancel(DEVICE_OBJECT* device, IRP* irp) {}
    };
    Handler* handler = nullptr;
    const char* name = "";
};

// Any level. Null when out of memory. stackSize: the lower device's StackSize.
PIRP IoAllocateIrp(char stackSize, BOOLEAN chargeQuota);
// The IRP must not be in flight (a fault otherwise).
void IoFreeIrp(PIRP irp);
// Makes a completed IRP ready for another IoCallDriver, status as given.
void IoReuseIrp(PIRP irp, NTSTATUS status);
IO_STACK_LOCATION* IoGetNextIrpStackLocation(PIRP irp);
IO_STACK_LOCATION* IoGetCurrentIrpStackLocation(PIRP irp);
// Sets the routine that runs when the lower device completes the IRP.
void IoSetCompletionRoutine(PIRP irp, PIO_COMPLETION_ROUTINE routine, PVOID context,
                            BOOLEAN invokeOnSuccess, BOOLEAN invokeOnError, BOOLEAN invokeOnCancel);

// Sends the IRP to the device (any level up to dispatch). Returns
// STATUS_PENDING, or the final status when the device completed the IRP
// inside the call. The completion routine runs exactly once, at dispatch
// level, and may run inside IoCallDriver (before it returns). A routine
// that returns STATUS_MORE_PROCESSING_REQUIRED keeps the IRP for its owner;
// any other result lets the I/O manager finish it (for IRPs built by
// IoBuildDeviceIoControlRequest: the status is copied, the event set, the
// IRP freed).
NTSTATUS IoCallDriver(PDEVICE_OBJECT device, PIRP irp);
// Any level up to dispatch. Asks the device holding the IRP to end it; the
// IRP then completes with STATUS_CANCELLED (or its real outcome when it was
// already finishing), maybe inside this call. TRUE when the IRP was in
// flight and the request reached the device. Idempotent.
BOOLEAN IoCancelIrp(PIRP irp);
// Completes an IRP that a device received (for device implementations).
void IoCompleteRequest(PIRP irp, char priorityBoost);

// An internal device-control IRP whose completion sets event and copies the
// status to iosb, then frees the IRP. Passive level; the caller sends it
// with IoCallDriver and, on STATUS_PENDING, waits for the event.
PIRP IoBuildDeviceIoControlRequest(ULONG code, PDEVICE_OBJECT device, PVOID input,
                                   ULONG inputLength, PVOID output, ULONG outputLength,
                                   BOOLEAN internal, KEVENT* event, IO_STATUS_BLOCK* iosb);

// What DriverEntry receives: the driver's object and its service key.
struct DRIVER_OBJECT {
    const char* DriverName = "";
};
struct UNICODE_STRING;
// The entry a driver module exports as extern "C" DriverEntry. Passive level.
using PDRIVER_INITIALIZE = NTSTATUS (*)(DRIVER_OBJECT* driverObject, UNICODE_STRING* registryPath);

// ---- Files by kernel name (the trace)

// Counted UTF-16 string; Length and MaximumLength in bytes.
struct UNICODE_STRING {
    USHORT Length = 0;
    USHORT MaximumLength = 0;
    WCHAR* Buffer = nullptr;
};
void RtlInitUnicodeString(UNICODE_STRING* dest, const WCHAR* source);

using HANDLE = void*;

inline constexpr ULONG GENERIC_WRITE = 0x40000000;
inline constexpr ULONG FILE_SUPERSEDE = 0;
inline constexpr ULONG FILE_OPEN = 1;
inline constexpr ULONG FILE_CREATE = 2;
inline constexpr ULONG FILE_OPEN_IF = 3;
inline constexpr ULONG FILE_OVERWRITE_IF = 5;

// Passive level only. "\DOSDEVICES\C:\name" (any case) names the file in
// the machine's C: drive folder; other names fail with
// STATUS_OBJECT_PATH_NOT_FOUND. Files are created readable by the machine's
// owner only, and a link at the name is never followed (the create fails
// with STATUS_ACCESS_DENIED). disposition: FILE_OVERWRITE_IF or
// FILE_SUPERSEDE replace an existing file, FILE_OPEN_IF keeps it, FILE_OPEN
// needs it, FILE_CREATE must not find it.
NTSTATUS ZwCreateFile(HANDLE* file, ULONG access, const UNICODE_STRING* name, IO_STATUS_BLOCK* iosb,
                      ULONG disposition);
// Passive level. Writes length bytes at the byte offset (null: at the end).
NTSTATUS ZwWriteFile(HANDLE file, IO_STATUS_BLOCK* iosb, const void* buffer, ULONG length,
                     const LARGE_INTEGER* byteOffset);
NTSTATUS ZwClose(HANDLE file);

}  // namespace kern
