// What the driver and the tools know of the 98/ME request relay: its file,
// its device identifier, its services and the query function it calls, and
// the codes with which its device-control message fails.
#pragma once

#include <cstdint>

#include "platform/kernel/ndis.h"

inline constexpr char kRelayFileName[] = "QUKIV51.VXD";
inline constexpr uint16_t kRelayDeviceId = 0x4132;
// What the version service answers, and the only version the driver accepts.
inline constexpr uint32_t kRelayVersion = 0x20000;

// Service numbers of the relay (called by device identifier and number).
// - version: out eax = kRelayVersion.
// - register: in eax = the query function, ebx = its context; out eax =
//   kRelayVersion. The last registration serves the whole system.
// - deregister: in ebx = the context that registered. Returns once no call
//   into that context runs any more; a later registration of another
//   context is left as it is.
inline constexpr uint16_t kRelayGetVersionService = 0;
inline constexpr uint16_t kRelayRegisterService = 1;
inline constexpr uint16_t kRelayDeregisterService = 2;

// The driver's query function: it serves the private request in the
// caller's output buffer, on the caller's thread, at passive level. Anything
// but NDIS_STATUS_SUCCESS fails the tool's call.
using RelayQueryFunction = kern::NDIS_STATUS (*)(kern::NDIS_HANDLE context, kern::NDIS_OID oid,
                                                 kern::PVOID buffer, kern::ULONG length,
                                                 kern::ULONG* bytesWritten,
                                                 kern::ULONG* bytesNeeded);

// The device-control message fails (carry set) with these in eax, which the
// tool reads as its last error.
inline constexpr uint32_t kRelayNotRegistered = 100;  // no driver registered
inline constexpr uint32_t kRelayBadRequest = 50;      // another code, or input or output unfit
// A refusal by the driver, as the 2000/XP road reports the same refusal.
inline constexpr uint32_t kRelayRefusedLength = 122;  // the request does not fit the buffer
inline constexpr uint32_t kRelayRefused = 31;         // any other refusal
