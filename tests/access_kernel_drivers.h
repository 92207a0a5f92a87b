// Kernel-side stand-ins for the driver in the access library's tests: the
// fake miniport (adapter/tests/fake_miniport.h) whose adapters all answer
// with one TestDriver, deferring each request to a work item and completing
// it later as the real driver does. For the editions whose driver is not
// among the deliverables, and until the real driver runs here.
#pragma once

#include "adapter/tests/access_test_driver.h"
#include "adapter/tests/fake_miniport.h"

namespace accesstest {

// The driver every adapter of this miniport answers with.
extern TestDriver* gUilMiniportDriver;
kern::NTSTATUS UilMiniportEntry(kern::DRIVER_OBJECT* object, kern::UNICODE_STRING* registryPath);

// 98, ME: the query function a driver registers with the relay; its
// context is the TestDriver that answers.
using fakedriver::relayQuery;

}  // namespace accesstest
