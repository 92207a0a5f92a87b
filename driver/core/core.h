// The 802.11 core: the adapter's configuration and card state above the
// control layer. These are the entries the upper edge, the request paths,
// the deferred work and the relay call.
#pragma once

#include <cstdint>
#include <span>

#include "driver/parameter_table.h"
#include "platform/kernel/ndis.h"

struct QLAdapter;

// ---- Initialization and halt (passive level)

kern::NDIS_STATUS QLInitialize(kern::NDIS_STATUS* openErrorStatus, kern::UINT* selectedMediumIndex,
                               kern::NDIS_MEDIUM* mediumArray, kern::UINT mediumArraySize,
                               kern::NDIS_HANDLE miniportAdapterHandle,
                               kern::NDIS_HANDLE wrapperConfigurationContext);
kern::NDIS_STATUS QLSetupAdapter(QLAdapter* adapter, kern::NDIS_HANDLE configurationHandle);
// Deregisters from the request relay (waiting for the relay's calls into
// the adapter to end), so that nothing from a tool reaches it any more.
void QLStopRequests(QLAdapter* adapter);
// Frees the control block and the record. The caller has stopped the
// transport and cleared the adapter's instance entry first.
void QLHalt(QLAdapter* adapter);
// An NDIS error-log entry with three values; nothing without an adapter or
// miniport handle.
void QLLogError(QLAdapter* adapter, kern::ULONG errorCode, kern::ULONG value1, kern::ULONG value2,
                kern::ULONG value3);

// ---- Registry parameters and kept records

kern::NDIS_STATUS QLReadParameters(kern::NDIS_HANDLE configurationHandle, QLAdapter* adapter,
                                   const driver::DriverParameterRow* table);
// Converts one registry string into destination: 16-bit count, characters,
// zero byte, within destination's size.
void QLConvertString(std::span<uint8_t> destination, const kern::NDIS_STRING& registryString);
void QLInitConfigRecords(QLAdapter* adapter);
kern::NDIS_STATUS QLApplyConfiguration(QLAdapter* adapter);
kern::NDIS_STATUS QLSetMulticastList(QLAdapter* adapter, const uint8_t* addresses,
                                     kern::UINT count);
kern::NDIS_STATUS QLSetPacketFilter(QLAdapter* adapter, kern::ULONG filter);

// ---- Card enable, reset and shutdown

void QLEnableCard(QLAdapter* adapter);
kern::NDIS_STATUS QLReconfigure(QLAdapter* adapter);
void QLLoadRelayDevice(QLAdapter* adapter);
kern::NDIS_STATUS QLReset(kern::BOOLEAN* addressingReset, QLAdapter* adapter);
// From the core tick while a reset is pending: completes it with NDIS once
// the link is back (or the wait has lasted long enough).
void QLResetCompletion(QLAdapter* adapter);
kern::NDIS_STATUS QLShutdown(QLAdapter* adapter);

// ---- Deferred work and media status

void QLDeferredWork(QLAdapter* adapter);  // the transport's 500-ms tick, passive level
void QLTick(QLAdapter* adapter);          // twice per core-tick request, in the deferred timer
// The link-status value the deferred work stored in the control block.
void QLLinkStatus(QLAdapter* adapter);
void QLIndicateMediaStatus(QLAdapter* adapter, kern::NDIS_STATUS status);
// The media state becomes status, queued for NDIS through the upper edge
// when it changed, or always; without an upper edge only the state changes.
// Any level up to dispatch.
void QLQueueMediaStatus(QLAdapter* adapter, kern::NDIS_STATUS status, bool always);
void QLInitialDisconnect(kern::PVOID systemSpecific1, kern::PVOID adapter,
                         kern::PVOID systemSpecific2, kern::PVOID systemSpecific3);

// ---- Information requests and PnP events

kern::NDIS_STATUS QLQueryInformation(QLAdapter* adapter, kern::NDIS_OID oid, kern::PVOID buffer,
                                     kern::ULONG length, kern::ULONG* bytesWritten,
                                     kern::ULONG* bytesNeeded);
kern::NDIS_STATUS QLSetInformation(QLAdapter* adapter, kern::NDIS_OID oid, kern::PVOID buffer,
                                   kern::ULONG length, kern::ULONG* bytesRead,
                                   kern::ULONG* bytesNeeded);
void QLPnPEvent(QLAdapter* adapter, kern::NDIS_DEVICE_PNP_EVENT event, kern::PVOID buffer,
                kern::ULONG length);
