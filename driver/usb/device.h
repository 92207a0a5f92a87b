// The per-adapter USB device: the binding to the bus, the descriptors and
// pipes, the nine message lists, the transport's protocol and worker state,
// the record-request owner, the read cache, the receive state and the trace
// ring. The upper edge creates it at initialization and destroys it at halt.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/trace/trace.h"
#include "driver/usb/message.h"
#include "driver/usb/upper.h"
#include "platform/kernel/usb.h"
#include "platform/kernel/wdm.h"

// Option bits of USBCreateDevice.
inline constexpr uint32_t kUsbOptionPowerSave = 0x00001;      // power save from the start
inline constexpr uint32_t kUsbOptionPowerSaveFC09 = 0x00002;  // power save follows record 0xFC09
inline constexpr uint32_t kUsbOptionOneReadOneWrite = 0x10000;

// Flag word.
inline constexpr kern::LONG kUsbStarted = 0x01;
inline constexpr kern::LONG kUsbNoPipes = 0x02;
inline constexpr kern::LONG kUsbStartFailed = 0x04;
inline constexpr kern::LONG kUsbRunning = 0x10;
inline constexpr kern::LONG kUsbStopped = 0x80;
// State word.
inline constexpr kern::LONG kUsbOpen = 0x10000;
inline constexpr kern::LONG kUsbDestroying = 0x100000;

inline constexpr int kUsbPoolMessages = 35;
inline constexpr int kUsbInterruptMessages = 2;
inline constexpr kern::ULONG kUsbPoolTag = kern::poolTag('Q', 'L', '5', '1');

// What the device said about itself at start.
struct BoardInfo {
    uint16_t vendorId;
    uint16_t productId;
    uint16_t deviceRelease;
    char16_t manufacturer[33];
    char16_t product[33];
    char16_t serial[13];
    uint16_t boardBytes;  // valid bytes of board: count word and records
    uint8_t board[252];
};

struct CacheEntry;

// One of the two transport workers: 0 the system work item (passive),
// 1 the deferred procedure call (dispatch).
struct USBWorkerQueue {
    volatile kern::LONG pending;
    volatile kern::LONG scheduled;
    volatile kern::LONG running;
};

struct USBDevice {
    // Tick.
    kern::KTIMER tickTimer;
    kern::KDPC tickDpc;
    volatile kern::LONG tickCount;
    volatile kern::LONG tickStopped;
    volatile kern::LONG tickActive;

    // Binding.
    USBUpperLayers* owner;
    kern::DEVICE_OBJECT* physicalDevice;
    kern::DEVICE_OBJECT* lowerDevice;
    uint16_t instance;

    // Record-request events.
    kern::KEVENT requestDone;
    kern::KEVENT ownerFree;

    // Device state.
    volatile kern::LONG flags;
    volatile kern::LONG state;
    volatile kern::LONG reevaluate;
    volatile kern::LONG suspending;

    // Descriptors and pipes.
    kern::USB_DEVICE_DESCRIPTOR deviceDescriptor;
    BoardInfo* boardInfo;
    kern::USBD_CONFIGURATION_HANDLE configurationHandle;
    kern::USBD_INTERFACE_INFORMATION* interfaceInfo;
    kern::USBD_PIPE_HANDLE bulkIn;
    kern::USBD_PIPE_HANDLE bulkOut;
    kern::USBD_PIPE_HANDLE interruptIn;

    // Limits and options.
    kern::LONG readLimit;
    kern::LONG writeLimit;
    bool oneReadOneWrite;
    bool useInterruptPipe;
    bool powerSaveAtStart;
    bool powerSaveFollowsFC09;
    volatile kern::LONG powerSaveOn;
    uint16_t retireTimeout;
    uint32_t cacheAgeMs;

    // Message lists.
    MessageList pool;
    MessageList sendQueue;
    MessageList writing;
    MessageList awaitingAck;
    MessageList completed;
    MessageList reading;
    MessageList received;
    MessageList interruptReading;
    MessageList interruptFree;
    MessageList flushedWrites;  // writes a protocol reset let go of, until they complete
    volatile kern::LONG messagesLive;

    // Protocol state, under protocolLock.
    kern::KSPIN_LOCK protocolLock;
    uint8_t nextSequence;
    bool restartInProgress;
    uint8_t restartEnd;
    bool deferredRestart;
    uint8_t deferredNumber;
    volatile kern::LONG restartDue;
    uint8_t ticksWithoutAck;
    volatile kern::LONG noGoodReadSinceReset;
    uint32_t consecutiveWriteFailures;
    uint64_t writeErrors;
    volatile kern::LONG bulkOutResetPending;

    // Workers.
    USBWorkerQueue workers[2];
    kern::KDPC workerDpc;
    kern::WORK_QUEUE_ITEM workItem;

    // Record-request owner, under requestLock.
    kern::KSPIN_LOCK requestLock;
    volatile kern::LONG requestOwner;
    bool syncWaiter;
    bool answerWanted;
    uint16_t requestResult;
    uint16_t expectedType;  // 0xFFFF when nothing is outstanding
    bool requestPending;  // sent and neither answered, timed out nor ended (0xFFFF is a record type
                          // too)
    USBMessage* answer;
    uint8_t countdown;
    uint8_t consecutiveTimeouts;
    // Each attempt of a request is numbered; its message carries the number,
    // and the send pump notes the sequence number it went out with, packed as
    // (attempt << 8) | sequence, so that an answer sent before the adapter had
    // this attempt's message is known for an earlier attempt's.
    uint32_t requestAttempt;
    volatile kern::LONG requestWire;
    volatile kern::LONG requestCallers;  // callers inside USBRequest, waiting or not

    // Read cache, under cacheLock.
    kern::KSPIN_LOCK cacheLock;
    CacheEntry* cache;

    // Receive state.
    kern::KSPIN_LOCK readLock;  // keeps the read count and the list in step while reads start
    volatile kern::LONG retired;
    volatile kern::LONG retireSkip;
    volatile kern::LONG bulkInResetPending;
    volatile kern::LONG interruptResetPending;
    volatile kern::LONG consecutiveReadFailures;
    uint32_t bulkInResetFailures;
    uint32_t interruptResetFailures;
    volatile kern::LONG interruptReadsAllowed;
    uint64_t readErrors;
    volatile kern::LONG noAllocate;
    volatile kern::LONG linkStatus;

    // Packets and routines that still refer to the device.
    volatile kern::LONG irpsOutstanding;
    volatile kern::LONG timersOutstanding;
    volatile kern::LONG controlsOutstanding;

    TraceRing trace;
};

// Creates and starts the device (descriptors, configuration, bridge
// firmware, retire time-out, power save) and its tick. Null on any failure:
// no memory, no bulk pipe pair, a bridge load that failed. Passive level.
USBDevice* USBCreateDevice(USBUpperLayers* owner, kern::DEVICE_OBJECT* physicalDevice,
                           kern::DEVICE_OBJECT* lowerDevice, uint16_t instance, uint32_t options,
                           uint16_t retireTimeout, uint16_t cacheAgeSeconds);
// The two halves of USBCreateDevice: the context with its pool messages, not
// yet started (null without memory), and the start, which leaves the flag
// 0x02 (no pipes) or 0x04 (other failure) on failure.
USBDevice* USBAllocateDevice(USBUpperLayers* owner, kern::DEVICE_OBJECT* physicalDevice,
                             kern::DEVICE_OBJECT* lowerDevice, uint16_t instance, uint32_t options,
                             uint16_t retireTimeout, uint16_t cacheAgeSeconds);
kern::NTSTATUS USBStartDevice(USBDevice* device);
// Opens the started device for I/O and starts its tick.
void USBOpenDevice(USBDevice* device);

// Quiesces the transport for shutdown: ends a waiting request with 4, closes
// the device, cancels every transfer, tells the bridge, returns the messages
// to the pool. A suspended device is not restarted. Passive level.
void USBSuspend(USBDevice* device);
// Suspends once and frees the pool messages and the interface information.
kern::LONG USBStop(USBDevice* device);
// Stops the device, waits until nothing submitted or armed refers to it,
// and frees it. Passive level.
void USBDestroyDevice(USBDevice* device);

// Internal steps of the start, for the transport's own files.
kern::NTSTATUS USBReadDescriptors(USBDevice* device);
kern::NTSTATUS USBSelectConfiguration(USBDevice* device, const uint8_t* configuration,
                                      size_t length);
void USBCancelAll(USBDevice* device);

// Atomic changes of a flag or state word; both return the word before.
kern::LONG USBSetBits(volatile kern::LONG* word, kern::LONG bits);
kern::LONG USBClearBits(volatile kern::LONG* word, kern::LONG bits);

// Sleeping is a wait with a relative time-out. Passive level.
void USBSleep(uint32_t ms);
// The upper layers, or a stand-in that does nothing when there is no owner.
USBUpperLayers& USBUpper(USBDevice* device);
bool USBIsOpen(const USBDevice* device);
bool USBIsRunning(const USBDevice* device);
// Clears the running bit: the transport stops for the rest of the device's
// life, and the outstanding record request ends with 5.
void USBStopTransport(USBDevice* device);
