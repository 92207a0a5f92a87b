// The upper edge's record of one adapter: what NDIS knows it by, its USB
// device, the deferred timer with its request counter, the frame path's
// lists and counters, and the completions and media statuses waiting for
// the timer. Allocated zeroed from pool (tag QL51) by UNInitialize, freed by
// UNHalt.
#pragma once

#include <cstdint>

#include "driver/upper/upper_layers.h"
#include "driver/usb/message.h"
#include "platform/kernel/ndis.h"

inline constexpr kern::ULONG kUpperTag = kern::poolTag('Q', 'L', '5', '1');
inline constexpr kern::LONG kPendingSendLimit = 15;

enum FrameClass : int { kDirected = 0, kMulticast = 1, kBroadcast = 2, kFrameClasses = 3 };

struct UnStatistics {
    uint64_t sentBytes[kFrameClasses] = {};
    uint64_t sentFrames[kFrameClasses] = {};
    uint64_t receivedBytes[kFrameClasses] = {};
    uint64_t receivedFrames[kFrameClasses] = {};
    uint64_t receiveCrcErrors = 0;  // stays 0
};

struct UNAdapter {
    kern::NDIS_HANDLE wrapperHandle = nullptr;
    kern::NDIS_HANDLE miniportHandle = nullptr;
    USBDevice* usb = nullptr;  // null once halt has destroyed it
    // Guards the deferred timer's request count and armed flag, and the
    // media-status queue.
    kern::NDIS_SPIN_LOCK lock{};
    int32_t instanceIndex = -1;
    // 1 while UNInitialize runs: requests for the deferred timer are only counted.
    volatile kern::LONG initializationCount = 0;
    volatile kern::LONG resetInProgress = 0;
    uint8_t resetPolls = 0;
    kern::NDIS_MINIPORT_TIMER deferredTimer{};
    kern::PDEVICE_OBJECT physicalDevice = nullptr;
    kern::PDEVICE_OBJECT functionalDevice = nullptr;
    kern::PDEVICE_OBJECT nextDevice = nullptr;
    // The lowest number no other running adapter has; names the trace file.
    uint16_t instanceNumber = 0;
    // 1 from the end of a successful initialization until halt begins: every
    // handler treats the adapter as absent while it is 0.
    volatile kern::LONG initialized = 0;

    // A deferred query or set has finished; the timer completes it.
    volatile kern::LONG queryDone = 0;
    kern::NDIS_STATUS queryStatus = 0;
    volatile kern::LONG setDone = 0;
    volatile kern::LONG coreTickWanted = 0;
    kern::NDIS_STATUS setStatus = 0;

    // Media statuses waiting for the timer: the newest two.
    kern::NDIS_STATUS statusQueue[2] = {};
    int32_t statusCount = 0;
    kern::NDIS_STATUS lastIndicated = 0;

    volatile kern::LONG resourcesExhausted = 0;
    volatile kern::LONG resourcesAvailable = 0;
    volatile kern::LONG timerRequests = 0;
    volatile kern::LONG timerArmed = 0;
    volatile kern::LONG pendingSends = 0;
    kern::LONG pendingSendLimit = 0;
    MessageList received{};  // frames waiting to be indicated
    volatile kern::LONG indicationsInProgress = 0;
    // The frame path: the frame the timer is indicating, which TransferData
    // may copy from while the indication lasts (its header is the receive
    // context).
    const uint8_t* indicatedHeader = nullptr;
    const uint8_t* indicatedData = nullptr;
    kern::UINT indicatedBytes = 0;
    UnStatistics statistics;

    bool shutdownRegistered = false;
    UpperLayers upperLayers;
};
