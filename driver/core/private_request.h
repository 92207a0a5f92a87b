// The private request every tool sends: a UilRequest in the information
// buffer of OID_UIL_REQUEST, executed and rewritten in place. It reaches
// QLQueryInformation from NDIS's deferred query (a work item) or directly
// from the request relay on a tool's thread; both are passive level.
#pragma once

#include "platform/kernel/ndis.h"

struct QLAdapter;

// Result: NDIS_STATUS_SUCCESS (the request's own outcome is in its status
// word) or NDIS_STATUS_INVALID_LENGTH with bytes needed. Nothing is written
// to a buffer shorter than the request's 12-byte head, and nothing past the
// buffer's length; bytes written never exceeds it.
kern::NDIS_STATUS QLPrivateRequest(QLAdapter* adapter, kern::PVOID buffer, kern::ULONG length,
                                   kern::ULONG* bytesWritten, kern::ULONG* bytesNeeded);
