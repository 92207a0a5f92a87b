// The NDIS upper edge: the miniport's handlers and the upper edge's own
// services for the core.
#pragma once

#include "platform/kernel/ndis.h"

struct UNAdapter;
struct USBMessage;

extern "C" kern::NTSTATUS DriverEntry(kern::DRIVER_OBJECT* driverObject,
                                      kern::UNICODE_STRING* registryPath);

// ---- Miniport handlers (contexts are UNAdapter records)

kern::NDIS_STATUS UNInitialize(kern::NDIS_STATUS* openErrorStatus, kern::UINT* selectedMediumIndex,
                               kern::NDIS_MEDIUM* mediumArray, kern::UINT mediumArraySize,
                               kern::NDIS_HANDLE miniportAdapterHandle,
                               kern::NDIS_HANDLE wrapperConfigurationContext);
void UNHalt(kern::NDIS_HANDLE adapter);
kern::NDIS_STATUS UNReset(kern::BOOLEAN* addressingReset, kern::NDIS_HANDLE adapter);
kern::NDIS_STATUS UNQueryInformation(kern::NDIS_HANDLE adapter, kern::NDIS_OID oid,
                                     kern::PVOID buffer, kern::ULONG length,
                                     kern::ULONG* bytesWritten, kern::ULONG* bytesNeeded);
kern::NDIS_STATUS UNSetInformation(kern::NDIS_HANDLE adapter, kern::NDIS_OID oid,
                                   kern::PVOID buffer, kern::ULONG length, kern::ULONG* bytesRead,
                                   kern::ULONG* bytesNeeded);
kern::NDIS_STATUS UNSend(kern::NDIS_HANDLE adapter, kern::PNDIS_PACKET packet, kern::UINT flags);
kern::NDIS_STATUS UNTransferData(kern::PNDIS_PACKET packet, kern::UINT* bytesTransferred,
                                 kern::NDIS_HANDLE adapter, kern::NDIS_HANDLE receiveContext,
                                 kern::UINT byteOffset, kern::UINT bytesToTransfer);
void UNPnPEventNotify(kern::NDIS_HANDLE adapter, kern::NDIS_DEVICE_PNP_EVENT event,
                      kern::PVOID buffer, kern::ULONG length);
void UNAdapterShutdown(kern::PVOID adapter);

// ---- Reset

void UNResetWorker(kern::NDIS_WORK_ITEM* workItem, kern::PVOID adapter);
// Polls of a pending reset from the core tick: true on the third poll while
// the reset is in progress, which then ends.
bool UNResetDone(UNAdapter* adapter);

// ---- Deferred timer and media status

void UNRequestTimer(UNAdapter* adapter);
void UNDeferredTimer(kern::PVOID systemSpecific1, kern::PVOID adapter, kern::PVOID systemSpecific2,
                     kern::PVOID systemSpecific3);
void UNQueueStatus(UNAdapter* adapter, kern::NDIS_STATUS status);
// The core's media state and the queue change together, under the queue's
// lock, so that changes made from several contexts reach NDIS in the order
// they were made: *mediaState becomes status, which is queued when it
// differs from the state before, or always. Any level up to dispatch.
void UNQueueMediaStatus(UNAdapter* adapter, volatile kern::LONG* mediaState,
                        kern::NDIS_STATUS status, bool always);
void UNIndicateQueuedStatus(UNAdapter* adapter);

// ---- Frame path

// The work of UNSend: NDIS_STATUS_SUCCESS when the frame was taken or
// dropped, NDIS_STATUS_FAILURE for a bad length, NDIS_STATUS_RESOURCES when
// NDIS must keep the packet until sends may resume.
kern::NDIS_STATUS UNSendFrame(UNAdapter* adapter, kern::PNDIS_PACKET packet);
void UNSendAccounting(UNAdapter* adapter, kern::LONG count);
bool UNReceiveFrame(UNAdapter* adapter, USBMessage* message);
// The timer's passes over the frame path: sends may resume, received frames
// are indicated.
void UNResumeSends(UNAdapter* adapter);
void UNIndicateReceived(UNAdapter* adapter);
// At halt: every frame still waiting goes back to the transport.
void UNReturnReceived(UNAdapter* adapter);

// ---- Deferred requests

// Hands a query or set to the core through a work item: NDIS_STATUS_PENDING,
// or NDIS_STATUS_RESOURCES when no record or work item could be had. The
// buffer and the out-pointers stay valid until NDIS sees the completion.
kern::NDIS_STATUS UNQueueRequest(UNAdapter* adapter, kern::NDIS_OID oid, kern::PVOID buffer,
                                 kern::ULONG length, kern::ULONG* bytesDone,
                                 kern::ULONG* bytesNeeded, bool query);
// The work item: runs the request in the core at passive level, leaves its
// status for the deferred timer and frees the record.
void UNRequestWorker(kern::NDIS_WORK_ITEM* workItem, kern::PVOID record);
// The timer's pass over the deferred query and set.
void UNCompleteDeferredRequests(UNAdapter* adapter);
