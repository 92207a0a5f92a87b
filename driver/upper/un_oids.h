// The upper edge's own share of the information requests: what it answers
// from its own state and counters, and what it hands to the core at once;
// the rest goes to the core through a work item.
#pragma once

#include <optional>

#include "platform/kernel/ndis.h"

struct UNAdapter;

// The answer when the query is one of those; nullopt when it is deferred.
// Dispatch level: nothing here waits.
std::optional<kern::NDIS_STATUS> UNQueryAtOnce(UNAdapter* adapter, kern::NDIS_OID oid,
                                               kern::PVOID buffer, kern::ULONG length,
                                               kern::ULONG* bytesWritten, kern::ULONG* bytesNeeded);
std::optional<kern::NDIS_STATUS> UNSetAtOnce(UNAdapter* adapter, kern::NDIS_OID oid,
                                             kern::PVOID buffer, kern::ULONG length,
                                             kern::ULONG* bytesRead, kern::ULONG* bytesNeeded);
