// The road of a query to the core: deferred to a work item, answered at
// passive level, completed from the deferred timer.
#include <gtest/gtest.h>

#include "driver/core/ql_adapter.h"
#include "driver/tests/req_fixture.h"
#include "driver/upper/un_adapter.h"
#include "platform/kernel/ndis_oids.h"

using namespace kern;
namespace reqtest {
namespace {

// Sends queries into a running adapter and checks when they complete, with what status, and what
// they leave allocated. A request either goes straight to the protocol, with simulated time moved
// on by the test, or through Tool, whose send hands back the whole reply. Pool blocks under
// kUpperTag are counted before and after, so a request record that is not freed shows up.
TEST(QueryRoad, PrivateRequestCompletesLaterAndLeavesNoRecord) {
    RunningAdapter a;
    NdisProtocol& protocol = a.adapter->protocol();
    const uint64_t records = a.m.poolBlocks(kUpperTag);
    // A zeroed request is a connect.
    protocol.query(OID_UIL_REQUEST, kUilRequestBytes);
    EXPECT_TRUE(protocol.requestsDone.empty()) << "deferred";
    a.m.runFor(sched::ms(10));
    ASSERT_EQ(protocol.requestsDone.size(), 1u);
    const auto& done = protocol.requestsDone[0];
    EXPECT_EQ(done.status, NDIS_STATUS_SUCCESS);
    EXPECT_EQ(done.done, 10u);
    // Stops the test before the four bytes are indexed. ORing them gives nonzero as soon as one
    // byte of the handle is set.
    ASSERT_GE(done.data.size(), 4u);
    EXPECT_NE(done.data[0] | done.data[1] | done.data[2] | done.data[3], 0) << "the handle";
    EXPECT_EQ(a.m.poolBlocks(kUpperTag), records);
}

TEST(QueryRoad, NoMemoryOrNoWorkItemAnswersResources) {
    RunningAdapter a;
    Tool tool(a);
    const uint64_t records = a.m.poolBlocks(kUpperTag);
    // Each injected failure is good for one attempt: this one is used up by the first send, the
    // refused work item by the second, so the final connect meets neither.
    a.m.kernel.failAllocations(kUpperTag, 1);
    EXPECT_EQ(tool.send(uilBuffer(0, UIL_FUNC_CONNECT, 2, 0)).ndis, NDIS_STATUS_RESOURCES);
    a.m.kernel.refuseWorkItems(1);
    EXPECT_EQ(tool.send(uilBuffer(0, UIL_FUNC_CONNECT, 2, 0)).ndis, NDIS_STATUS_RESOURCES);
    EXPECT_EQ(a.m.poolBlocks(kUpperTag), records);
    EXPECT_EQ(tool.connect(), UIL_SUCCESS) << "nothing was left half-done";
}

TEST(QueryRoad, RemovedAdapterAcceptsNothingAndLeavesTheBufferAlone) {
    RunningAdapter a;
    Tool tool(a);
    // Set by hand on the running core and cleared again at the end, so the fixture is not torn
    // down with the flag still up.
    a.core().surpriseRemoved = 1;
    const std::vector<uint8_t> sent = uilBuffer(0, UIL_FUNC_CONNECT, 2, 0);
    const Reply r = tool.send(sent);
    EXPECT_EQ(r.ndis, NDIS_STATUS_NOT_ACCEPTED);
    EXPECT_EQ(r.bytes, sent);
    a.core().surpriseRemoved = 0;
}

TEST(QueryRoad, OtherQueriesTakeTheSameRoad) {
    RunningAdapter a;
    // Started at 7 so that the 0 expected in written can only come from the request itself.
    ULONG written = 7, needed = 7;
    uint32_t value = 0;
    NDIS_STATUS s = 0;
    a.m.run([&] {
        s = a.adapter->request(true, OID_802_11_FRAGMENTATION_THRESHOLD, &value, 4, &written,
                               &needed);
    });
    EXPECT_EQ(s, NDIS_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(written, 0u);
}

}  // namespace
}  // namespace reqtest
