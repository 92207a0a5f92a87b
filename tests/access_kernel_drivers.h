// Kernel-side stand-ins for the driver in the access library's tests.
// A serialized NDIS miniport that answers the private request with the
// access library's test driver, deferring it to a work item and completing
// it later as the real driver does. For the editions whose driver is not
// among the deliverables, and until the real driver runs here.
#pragma once

#include "adapter/tests/access_test_driver.h"
#include "platform/kernel/ndis.h"
#include "platform/kernel/vxd.h"

namespace accesstest {

// The driver every adapter of this miniport answers with.
extern TestDriver* gUilMiniportDriver;
kern::NTSTATUS UilMiniportEntry(kern::DRIVER_OBJECT* object, kern::UNICODE_STRING* registryPath);

// 95, 98, ME: a relay device of ours that hands each request to the same
// driver on the tool's thread, and fails the call when the driver refuses
// it or none is there.
extern const kern::VxD_Desc_Block kUilRelayBlock;

}  // namespace accesstest
