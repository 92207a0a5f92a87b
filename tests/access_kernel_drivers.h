// Kernel-side stand-ins for the driver in the access library's tests.
// A serialized NDIS miniport that answers the private request with the
// access library's test driver, deferring it to a work item and completing
// it later as the real driver does. For the editions whose driver is not
// among the deliverables, and until the real driver runs here.
#pragma once

#include "adapter/tests/access_test_driver.h"
#include "platform/kernel/ndis.h"

namespace accesstest {

// The driver every adapter of this miniport answers with.
extern TestDriver* gUilMiniportDriver;
kern::NTSTATUS UilMiniportEntry(kern::DRIVER_OBJECT* object, kern::UNICODE_STRING* registryPath);

// 98, ME: the query function a driver registers with the relay; its
// context is the TestDriver that answers.
kern::NDIS_STATUS uilRelayQuery(kern::NDIS_HANDLE context, kern::NDIS_OID oid, kern::PVOID buffer,
                                kern::ULONG length, kern::ULONG* written, kern::ULONG* needed);

}  // namespace accesstest
