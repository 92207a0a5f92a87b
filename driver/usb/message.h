// The buffer unit of every transport list: a control part (list link, the
// message's own IRP and URB, its write time-out, completion and outcome),
// then the 10-byte wire header and the payload.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/usb.h"
#include "platform/kernel/wdm.h"

struct USBDevice;
struct USBMessage;
struct MessageList;

// Called when the message's transfer completed, at dispatch level, with the
// status, USB status and bytes transferred filled in.
using USBCompletion = void (*)(USBDevice* device, USBMessage* message);

inline constexpr size_t kWireHeaderSize = 10;
inline constexpr uint16_t kPoolPayloadSize = 2048;
inline constexpr uint16_t kInterruptPayloadSize = 64;
inline constexpr uint32_t kBulkReadSize = 2048;  // one read, header included
inline constexpr uint32_t kInterruptReadSize = 5;

// Message kinds sent; received kinds carry kMessageRetire as the bridge's
// retire signal.
inline constexpr uint8_t kMessageData = 1;
inline constexpr uint8_t kMessageReliable = 2;
inline constexpr uint8_t kMessageHeaderOnly = 32;
inline constexpr uint8_t kMessageRetire = 0x40;

// Flag byte.
inline constexpr kern::LONG kMsgWriting = 0x04;
inline constexpr kern::LONG kMsgOutsidePool = 0x08;
inline constexpr kern::LONG kMsgFlushed = 0x20;
inline constexpr kern::LONG kMsgTimerArmed = 0x40;
inline constexpr kern::LONG kMsgTimedOut = 0x80;
inline constexpr kern::LONG kMsgFreeWhenIdle =
    0x100;  // released while its timer routine may still run

struct USBMessage {
    kern::LIST_ENTRY link;
    MessageList* list;  // the list that holds it, changed under that list's lock
    USBDevice* device;
    kern::IRP* irp;
    kern::URB urb;
    // Write time-out: a one-shot timer whose routine cancels the write.
    kern::KTIMER timer;
    kern::KDPC timerDpc;
    uint64_t deadlineMs;            // when the armed time-out is due
    volatile kern::LONG timerRefs;  // arms not yet resolved by a cancel or the routine
    USBCompletion completion;
    kern::NTSTATUS status;
    kern::USBD_STATUS usbStatus;
    kern::ULONG transferred;
    volatile kern::LONG flags;
    uint8_t frame;       // set by the upper edge while the message carries one of its frames
    uint8_t upperOwned;  // the upper edge's own mark while the message waits on its lists
    uint8_t kind;
    uint8_t sequence;  // the number a reliable message was written with
    uint32_t attempt;  // the request attempt it carries, 0 for none
    uint16_t payloadLength;
    uint16_t capacity;  // payload bytes the message can hold
    // Set by the dispatch for a received record: its length word and type
    // (an empty answer takes the type it answers).
    uint16_t ltvLength;
    uint16_t ltvType;
    uint8_t* wire;  // kWireHeaderSize + capacity bytes: header, then payload

    uint8_t* payload() { return wire + kWireHeaderSize; }
    const uint8_t* payload() const { return wire + kWireHeaderSize; }
};

// A spin-locked doubly linked list of messages with its count.
struct MessageList {
    kern::LIST_ENTRY head;
    kern::KSPIN_LOCK lock;
    kern::LONG count;  // changed under the lock
};

void MessageListInit(MessageList* list);
void MessageListPushTail(MessageList* list, USBMessage* m);
void MessageListPushHead(MessageList* list, USBMessage* m);
USBMessage* MessageListPopHead(MessageList* list);
USBMessage* MessageListPopTail(MessageList* list);
// Takes the message out when this list holds it; false otherwise.
bool MessageListRemove(MessageList* list, USBMessage* m);
kern::LONG MessageListCount(const MessageList* list);
// The IRPs of the messages on the list, up to max (for cancelling).
size_t MessageListIrps(MessageList* list, kern::IRP** out, size_t max);

// Atomic changes of the flag word.
void MessageSetFlags(USBMessage* m, kern::LONG bits);
void MessageClearFlags(USBMessage* m, kern::LONG bits);
// Clears the bits; true when any of them was set.
bool MessageTestAndClear(USBMessage* m, kern::LONG bits);
bool MessageHas(const USBMessage* m, kern::LONG bits);

// Pool messages and messages from outside the pool. Take and alloc clear
// the flags, kind and frame flag and set the payload length; a size above
// what the message holds gives none.
USBMessage* USBTakeMessage(USBDevice* device, size_t size);
USBMessage* USBAllocMessage(USBDevice* device, size_t size);
// A frame message tells the upper edge that one frame left the transport;
// then a message from outside the pool is freed, a pool message goes back to
// the pool's tail.
void USBReleaseMessage(USBDevice* device, USBMessage* message);

// Messages gathered under a lock, released once it is dropped (a release
// may call the upper edge).
class ReleaseBatch {
  public:
    ReleaseBatch() = default;
    ReleaseBatch(const ReleaseBatch&) = delete;
    ReleaseBatch& operator=(const ReleaseBatch&) = delete;
    ~ReleaseBatch() { releaseAll(); }
    void add(USBMessage* m);
    void releaseAll();

  private:
    USBMessage* head_ = nullptr;
};

// Making and freeing one message (with its IRP and time-out timer).
USBMessage* MessageCreate(USBDevice* device, size_t capacity, bool outsidePool);
void MessageDestroy(USBMessage* m);
