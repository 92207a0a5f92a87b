// The table that ties an adapter's four layer contexts together: the upper
// edge's record, the core's, the control block and the USB device. Every hop
// between layers that the records do not hold directly is a lookup here.
//
// Claims, sets, clears and releases happen only in the initialize and halt
// handlers, which NDIS serializes; lookups come from any context (the
// transport's workers, timers, tools' threads), so each field is one atomic
// word and a lookup sees a context or null, never half of one.
#pragma once

#include <atomic>
#include <cstddef>

#include "platform/kernel/ndis.h"

class QLUpperEdge;
struct QLAdapter;
struct IFB;
struct UNAdapter;
struct USBDevice;

inline constexpr int kInstanceEntries = 32;

struct InstanceEntry {
    std::atomic<kern::NDIS_HANDLE> wrapper{nullptr};  // non-null: the entry is used
    std::atomic<kern::NDIS_HANDLE> miniport{nullptr};
    std::atomic<QLAdapter*> core{nullptr};
    std::atomic<IFB*> ifb{nullptr};
    std::atomic<UNAdapter*> upper{nullptr};
    std::atomic<QLUpperEdge*> edge{nullptr};  // the upper edge as the core sees it
    std::atomic<USBDevice*> usb{nullptr};
};

extern InstanceEntry InstanceTable[kInstanceEntries];

// The lowest free entry's index with the given values stored and the other
// fields cleared, or -1 when all entries are used.
int InstanceClaim(kern::NDIS_HANDLE wrapper, kern::NDIS_HANDLE miniport, UNAdapter* upper,
                  QLUpperEdge* edge = nullptr);
// Setters store into the entry whose key matches; no match does nothing.
void InstanceSetCore(QLAdapter* core, kern::NDIS_HANDLE miniport);
void InstanceSetIfb(IFB* ifb, QLAdapter* core);
void InstanceSetUsb(USBDevice* usb, UNAdapter* upper);
void InstanceRelease(int index);
void InstanceClearIfb(int index);
void InstanceClearCore(int index);
void InstanceClearUsb(int index);
// Forgets every entry: a freshly loaded driver starts with an empty table.
void InstanceReset();

// Lookups: null for a null key or when no entry matches; the first match in
// index order wins.
UNAdapter* InstanceCoreToUpper(const QLAdapter* core);
QLUpperEdge* InstanceCoreToEdge(const QLAdapter* core);
QLAdapter* InstanceUpperToCore(const UNAdapter* upper);
USBDevice* InstanceIfbToUsb(const IFB* ifb);
IFB* InstanceUsbToIfb(const USBDevice* usb);
QLAdapter* InstanceUsbToCore(const USBDevice* usb);
