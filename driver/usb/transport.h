// The message transport: the send queue with its in-flight and
// acknowledgement limits, the numbering of reliable messages, the restart
// protocol, the two workers and the 500-ms tick.
#pragma once

#include <cstdint>

#include "driver/usb/device.h"

// Work indexes of USBSchedule.
enum USBWork : int {
    kWorkTick = 0,
    kWorkPumps = 1,
    kWorkReceived = 2,
    kWorkCompleted = 3,
    kWorkStartReads = 4,
    kWorkSend = 5,
    kWorkInterruptRead = 6,
    kWorkResetBulkIn = 7,
    kWorkResetBulkOut = 8,
    kWorkResetInterrupt = 9,
    kWorkTraceFlush = 10,
};

inline constexpr uint8_t kMaxSequence = 127;
inline constexpr kern::LONG kUnacknowledgedLimit =
    50;  // in flight and awaiting, before frames wait
inline constexpr uint8_t kTicksWithoutAckReset = 20;
inline constexpr uint32_t kTickMs = 500;

// Queues a data message (kind 1). STATUS_PENDING when queued; otherwise the
// message is released: STATUS_CONNECTION_DISCONNECTED (closed),
// STATUS_DEVICE_NOT_CONNECTED (stopped), 0 (empty payload),
// STATUS_INVALID_PARAMETER (payload longer than the message). Any level up
// to dispatch.
kern::NTSTATUS USBQueueMessage(USBDevice* device, USBMessage* message, uint8_t kind);
// Puts a header-only message at the head of the send queue.
void USBQueueHeaderMessage(USBDevice* device);
// Appends a reliable message built by the record requests and schedules the send.
void USBQueueReliable(USBDevice* device, USBMessage* message);

void USBSchedule(int index, USBDevice* device);
void USBSendQueue(USBDevice* device);
void USBWriteComplete(USBDevice* device, USBMessage* message);
void USBProcessAck(USBDevice* device, uint8_t ack);
// Both under the protocol lock.
void USBRestart(USBDevice* device, uint8_t value);
void USBResetProtocolLocked(USBDevice* device, ReleaseBatch* toRelease);
void USBResetProtocol(USBDevice* device);

void USBWorker(USBDevice* device, int queue);
void USBTick(USBDevice* device);
void USBInitTick(USBDevice* device);
void USBStartTick(USBDevice* device);
void USBCancelTick(USBDevice* device);
// Messages the transport holds: send queue, in flight, awaiting and completed.
kern::LONG USBHeldMessages(const USBDevice* device);
// The written length: payload + 10, and one more when that is a multiple
// of 64 (the bridge takes a transfer of an exact multiple as unfinished).
uint32_t USBWrittenLength(uint16_t payloadLength);
// Traces a message as written or read; the data of key records is
// recorded as zeros.
void USBTraceMessage(USBDevice* device, uint8_t kind, const uint8_t* wire, size_t length);
// Releases every message of the list.
void USBReleaseAll(USBDevice* device, MessageList* list);
