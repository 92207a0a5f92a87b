// The NDIS reset and its completion, system shutdown, and the 98/ME request
// relay, on a running adapter with its simulated card.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "adapter/shared/uil_codes.h"
#include "adapter/shared/uil_request.h"
#include "driver/core/ql_adapter.h"
#include "driver/tests/core_machine.h"
#include "driver/upper/un_adapter.h"
#include "platform/kernel/ndis_oids.h"
#include "platform/kernel/vxd_env.h"
#include "relay/relay_interface.h"

using namespace kern;
using coretest::DriverMachine;

namespace {

// Brings up an adapter with one simulated card, then resets it, shuts the system down or sends it
// a request through the relay. Running holds the machine, the adapter and its core; tests change
// core fields directly to arrange a state, advance simulated time, and read the results from the
// protocol's lists and the card's counters. Resets complete through the protocol's resetsDone, at
// once or after a wait for the link. The relay test builds its own machine, because it needs the
// VxD environment as well.
struct Running {
    DriverMachine m;
    NdisAdapter* adapter = nullptr;
    QLAdapter* core = nullptr;

    // Values are changed after the card is added and before the start that reads them. A
    // constructor cannot use ASSERT, so tests check core for null themselves before using it.
    explicit Running(const std::function<void(MapConfigSource&)>& values = {}) {
        EXPECT_EQ(m.load(), STATUS_SUCCESS);
        m.addCard();
        if (values) values(m.config(0));
        adapter = m.start(0);
        core = m.core(adapter);
        m.runFor(sched::seconds(1));
    }
    const std::vector<NdisProtocol::ResetDone>& resets() const {
        return adapter->protocol().resetsDone;
    }
    uint64_t cardRequests() { return m.card(0).stats().requests; }
};

TEST(Reset, WhileBlockedCompletesAtOnceAndLeavesTheCardAlone) {
    Running r;
    ASSERT_NE(r.core, nullptr);
    // Set by hand after a normal start. The unchanged request count below shows that the reset did
    // not touch the card.
    r.core->blocked = 1;
    const uint64_t before = r.cardRequests();
    r.adapter->protocol().reset();
    r.m.runFor(sched::ms(50));
    ASSERT_EQ(r.resets().size(), 1u);
    EXPECT_EQ(r.resets()[0].status, NDIS_STATUS_SUCCESS);
    EXPECT_EQ(r.resets()[0].addressing, TRUE);
    EXPECT_EQ(r.cardRequests(), before);
    EXPECT_EQ(r.core->resetPending, 0);
}

TEST(Reset, OfADisabledCardEnablesItAndCompletesAtOnce) {
    // With Configured at 0 the adapter starts but leaves its card disabled, which is the state
    // this reset has to begin from.
    Running r([](MapConfigSource& c) { c.setDword("Configured", 0); });
    ASSERT_NE(r.core, nullptr);
    ASSERT_EQ(r.core->cardState, kCardDisabled);
    const uint64_t before = r.cardRequests();
    r.adapter->protocol().reset();
    r.m.runFor(sched::ms(200));
    ASSERT_EQ(r.resets().size(), 1u);
    EXPECT_EQ(r.resets()[0].status, NDIS_STATUS_SUCCESS);
    EXPECT_GT(r.cardRequests(), before) << "the enable ran";
    EXPECT_EQ(r.core->resetPending, 0);
}

TEST(Reset, OfAConnectedCardSaysDisconnectedAndCompletesOnceTheLinkIsBack) {
    Running r;
    ASSERT_NE(r.core, nullptr);
    r.core->mediaState = NDIS_STATUS_MEDIA_CONNECT;  // as the link status would have it
    // Starting the adapter has already indicated statuses, so the test counts from here and
    // expects exactly one more.
    const size_t statuses = r.adapter->protocol().statuses.size();
    r.adapter->protocol().reset();
    r.m.runFor(sched::ms(100));
    EXPECT_TRUE(r.resets().empty()) << "pending";
    EXPECT_EQ(r.core->resetPending, 1);
    ASSERT_EQ(r.adapter->protocol().statuses.size(), statuses + 1);
    EXPECT_EQ(r.adapter->protocol().statuses.back(), NDIS_STATUS_MEDIA_DISCONNECT);
    EXPECT_EQ(r.core->cardState, kCardEnabled);

    // The pending reset waits for this field. Setting it stands in for the link's return, and the
    // completion has to follow within the next two seconds.
    r.core->mediaState = NDIS_STATUS_MEDIA_CONNECT;  // the link is back
    r.m.runFor(sched::seconds(2));
    ASSERT_EQ(r.resets().size(), 1u);
    EXPECT_EQ(r.resets()[0].status, NDIS_STATUS_SUCCESS);
    EXPECT_EQ(r.resets()[0].addressing, TRUE);
    EXPECT_EQ(r.core->resetPending, 0);
    EXPECT_EQ(r.m.upper(r.adapter)->resetInProgress, 0);
}

TEST(Reset, WithoutALinkCompletesWithinTenSeconds) {
    Running r([](MapConfigSource& c) { c.setDword("PortType", 3); });
    ASSERT_NE(r.core, nullptr);
    r.adapter->protocol().reset();
    r.m.runFor(sched::seconds(5));
    EXPECT_TRUE(r.resets().empty());
    // 5 + 6 = 11 simulated seconds since the reset, one past the limit. It still reports success
    // although no link came.
    r.m.runFor(sched::seconds(6));
    ASSERT_EQ(r.resets().size(), 1u);
    EXPECT_EQ(r.resets()[0].status, NDIS_STATUS_SUCCESS);
}

TEST(Reset, RefusedWorkItemReportsResourcesAndLeavesNothing) {
    Running r;
    ASSERT_NE(r.core, nullptr);
    const uint64_t blocks = r.m.poolBlocks(kUpperTag);
    // One refusal hits the reset's own work item. The protocol must still get a completion, and
    // the block count must return to what it was.
    r.m.kernel.refuseWorkItems(1);
    r.adapter->protocol().reset();
    r.m.runFor(sched::ms(50));
    ASSERT_EQ(r.resets().size(), 1u);
    EXPECT_EQ(r.resets()[0].status, NDIS_STATUS_RESOURCES);
    EXPECT_EQ(r.m.poolBlocks(kUpperTag), blocks);
}

TEST(Shutdown, SwitchesThePortOffUnlessBlockedAndQuiescesTheTransport) {
    // Each pass builds a fresh adapter, since the first one has already been shut down.
    for (bool blocked : {false, true}) {
        SCOPED_TRACE(blocked);
        Running r;
        ASSERT_NE(r.core, nullptr);
        ASSERT_TRUE(r.m.card(0).mac().portEnabled(0));
        r.core->blocked = blocked;
        r.m.shutdown();
        r.m.runFor(sched::ms(100));
        // The expected port state is the flag itself: false means switched off, true means left
        // enabled. The suspend notice is expected in both cases.
        EXPECT_EQ(r.m.card(0).mac().portEnabled(0), blocked);
        EXPECT_EQ(r.m.card(0).stats().suspendNotices, 1u);
        EXPECT_EQ(r.m.card(0).violations().total(), 0u);
    }
}

// ---- The request relay

std::filesystem::path moduleFolder() {
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("TARNET_BIN_DIR"); dir && *dir) return dir;
    return CORE_TEST_BIN_DIR;
}

// A tool's request through the relay: the relay's answer (0 or its error).
uint32_t relayRequest(DriverMachine& m, VxdEnvironment& vxd) {
    // Stays at this value if the relay cannot be opened, so that failure is not mistaken for the
    // driver's 0.
    uint32_t error = 0xFFFFFFFF;
    m.run([&] {
        const VxD_Desc_Block* device = nullptr;
        if (vxd.open(kRelayFileName, &device) != 0) return;
        const uint32_t oid = OID_UIL_REQUEST;
        std::vector<uint8_t> request(kUilRequestBytes, 0);
        // The OID is the 4-byte input and the request the output buffer; both stay alive on this
        // stack until control returns.
        error = vxd.control(device, kUilDeviceControlCode, &oid, 4, request.data(),
                            uint32_t(request.size()))
                    .error;
        vxd.close(device);
    });
    return error;
}

TEST(RequestRelay, LoadedOnlyBelowTheNtFamilyAndLeftAtHalt) {
    DriverMachine m;
    // Stands before the start, since the driver loads the relay while its adapter initializes.
    VxdEnvironment vxd(moduleFolder());
    ASSERT_EQ(m.load(), STATUS_SUCCESS);
    m.addCard();
    m.config(0).setDword("LoadVxD", 1);
    NdisAdapter* a = m.start(0);
    ASSERT_TRUE(a->started());
    if (kBuildNdis51) {
        EXPECT_EQ(m.core(a)->relayRegistered, 0) << "Windows XP has no relay";
        EXPECT_EQ(vxd.loadedByFile(kRelayFileName), nullptr);
        return;
    }
    EXPECT_EQ(m.core(a)->relayRegistered, 1);
    // The driver answers: a zeroed request is a connect.
    EXPECT_EQ(relayRequest(m, vxd), 0u);
    m.halt(a);
    // The relay can still be opened after the halt and answers with its own error, because the
    // driver behind it is no longer registered.
    EXPECT_EQ(relayRequest(m, vxd), kRelayNotRegistered);
}

}  // namespace
