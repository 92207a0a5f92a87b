// The road on 98 and ME with the real driver: the machine's host enters
// QLKIV51.SYS over the simulated adapters, each adapter's enable loads the
// relay, checks its version and registers; a tool opens the relay and its
// private requests come back with the driver's answers and byte counts.
#include <gtest/gtest.h>

#include <algorithm>

#include "adapter/shared/record_types.h"
#include "adapter/shared/uil_codes.h"
#include "machine/host/test_machine.h"
#include "relay/relay_interface.h"
#include "relay/tests/relay_tool.h"

using namespace relaytest;

namespace {

bool isMacOf(const UilRequest& r, machine::TestMachine& m, int adapter) {
    const auto mac = m.device(adapter).mac().address();
    return std::equal(mac.begin(), mac.end(), r.data.begin());
}

void haltAdapter(machine::TestMachine& m, int adapter) {
    m.run([&] { m.host().ndis().haltAdapter(*m.ndisAdapter(adapter)); });
}

bool relayLoaded(machine::TestMachine& m) {
    return m.host().vxd() && m.host().vxd()->loadedByFile(kRelayFileName);
}

machine::TestMachineOptions machineOf(win32::Edition edition, int adapters = 1) {
    machine::TestMachineOptions o;
    o.edition = edition;
    o.adapters = adapters;
    return o;
}

class RelayDriverRoad : public ::testing::TestWithParam<win32::Edition> {};

INSTANTIATE_TEST_SUITE_P(Editions, RelayDriverRoad,
                         ::testing::Values(win32::Edition::Win98, win32::Edition::WinME),
                         [](const auto& info) {
                             return info.param == win32::Edition::Win98 ? "Win98" : "WinME";
                         });

TEST_P(RelayDriverRoad, ToolGetsTheDriversAnswersWithTheBytesItWrote) {
    machine::TestMachine m(GetParam());
    const machine::HostReport started = m.start();
    ASSERT_TRUE(started.ok) << started.text();
    EXPECT_TRUE(relayLoaded(m));
    m.run([&] {
        RelayTool tool;
        ASSERT_TRUE(tool.open());
        // Nothing answers to the name with "48": the relay's own file name does.
        EXPECT_EQ(tool.openedName(), "\\\\.\\QUKIV51.VXD");

        ToolCall c = tool.connect();
        ASSERT_TRUE(c.ok) << c.error;
        EXPECT_EQ(c.request.status, UIL_SUCCESS);
        EXPECT_NE(c.request.handle, 0u);
        EXPECT_EQ(c.bytesReturned, 10u);
        const uint32_t handle = c.request.handle;

        // A record of the card: 10 bytes and the record's 4 words.
        c = tool.get(handle, RID_OWN_MAC_ADDRESS, 4);
        ASSERT_TRUE(c.ok) << c.error;
        EXPECT_EQ(c.request.status, UIL_SUCCESS);
        EXPECT_EQ(c.request.length, 4);
        EXPECT_EQ(c.request.type, RID_OWN_MAC_ADDRESS);
        EXPECT_TRUE(isMacOf(c.request, m, 1));
        EXPECT_EQ(c.bytesReturned, 18u);

        // A record the driver answers itself: station mode.
        c = tool.get(handle, RID_AP_MODE, 2);
        ASSERT_TRUE(c.ok) << c.error;
        EXPECT_EQ(c.request.status, UIL_SUCCESS);
        EXPECT_EQ(c.request.data[0] | c.request.data[1] << 8, 0);
        EXPECT_EQ(c.bytesReturned, 14u);

        // The driver's own refusals come back in the status, the call succeeding.
        c = tool.connect();
        EXPECT_TRUE(c.ok);
        EXPECT_EQ(c.request.status, UIL_ERR_IN_USE);
        c = tool.get(handle + 1, RID_OWN_MAC_ADDRESS, 4);
        EXPECT_TRUE(c.ok);
        EXPECT_EQ(c.request.status, UIL_ERR_WRONG_IFB);
        EXPECT_EQ(c.bytesReturned, 10u);

        // Refusals of the call itself: another code, and a record longer than the buffer.
        c = tool.send(toolRequest(UIL_FUNC_GET_INFO, handle, 2, RID_AP_MODE), 0x170001);
        EXPECT_FALSE(c.ok);
        EXPECT_EQ(c.error, kRelayBadRequest);
        c = tool.get(handle, RID_OWN_MAC_ADDRESS, 4098);
        EXPECT_FALSE(c.ok);
        EXPECT_EQ(c.error, kRelayRefusedLength);
        EXPECT_EQ(c.bytesReturned, 0u);

        c = tool.send(toolRequest(UIL_FUNC_DISCONNECT, handle));
        EXPECT_TRUE(c.ok);
        EXPECT_EQ(c.request.status, UIL_SUCCESS);
        EXPECT_EQ(c.request.handle, 0u);
        EXPECT_EQ(tool.connect().request.status, UIL_SUCCESS) << "free again after the disconnect";
        EXPECT_TRUE(tool.close());
    });
}

TEST_P(RelayDriverRoad, WithoutLoadVxDTheRelayOpensButNoDriverAnswers) {
    machine::TestMachine m(GetParam());
    m.setDriverValue(1, "LoadVxD", 0);
    const machine::HostReport started = m.start();
    ASSERT_TRUE(started.ok) << started.text();
    EXPECT_FALSE(relayLoaded(m)) << "the driver did not load it";
    m.run([&] {
        RelayTool tool;
        ASSERT_TRUE(tool.open());
        const ToolCall c = tool.connect();
        EXPECT_FALSE(c.ok);
        EXPECT_EQ(c.error, kRelayNotRegistered);
        EXPECT_EQ(c.request.status, UIL_ERR_NSTL) << "untouched";
        EXPECT_TRUE(tool.close());
    });
}

TEST_P(RelayDriverRoad, AfterTheRegisteredAdapterHaltsEveryCallFails) {
    machine::TestMachine m(GetParam());
    const machine::HostReport started = m.start();
    ASSERT_TRUE(started.ok) << started.text();
    m.run([&] {
        RelayTool tool;  // stays open across the halt
        ASSERT_TRUE(tool.open());
        ASSERT_TRUE(tool.connect().ok);
        m.host().ndis().haltAdapter(*m.ndisAdapter(1));
        for (const UilRequest& r : {toolRequest(UIL_FUNC_CONNECT),
                                    toolRequest(UIL_FUNC_GET_INFO, 1, 4, RID_OWN_MAC_ADDRESS)}) {
            const ToolCall c = tool.send(r);
            EXPECT_FALSE(c.ok);
            EXPECT_EQ(c.error, kRelayNotRegistered);
            EXPECT_EQ(c.bytesReturned, 0u);
        }
        EXPECT_TRUE(tool.close());
    });
    EXPECT_TRUE(relayLoaded(m)) << "the relay stays loaded";
}

TEST(RelayDriverRoadHalt, WaitsForTheToolsGetInFlightBeforeTheAdapterGoes) {
    machine::TestMachine m(win32::Edition::Win98);
    const machine::HostReport started = m.start();
    ASSERT_TRUE(started.ok) << started.text();
    sched::Scheduler& s = m.scheduler();
    ToolCall got;
    sched::Nanos gotAt = 0, haltedAt = 0, haltFrom = 0;
    int running = 2;
    s.spawn([&] {
        RelayTool tool;
        if (tool.open()) {
            const uint32_t handle = tool.connect().request.handle;
            // The card takes its time over the answer.
            m.faults(1).set(sim::rq630::MessageFault::Delay, sim::rq630::Direction::In, 1.0);
            haltFrom = s.now() + sched::ms(100);
            got = tool.get(handle, RID_OWN_MAC_ADDRESS, 4);
            gotAt = s.now();
        }
        --running;
    });
    s.spawn([&] {
        while (haltFrom == 0 || s.now() < haltFrom) sched::Scheduler::sleep(sched::ms(10));
        m.host().ndis().haltAdapter(*m.ndisAdapter(1));
        haltedAt = s.now();
        --running;
    });
    s.runUntil([&] { return running == 0; }, sched::seconds(30));
    ASSERT_EQ(running, 0);
    ASSERT_TRUE(got.ok) << got.error;
    EXPECT_EQ(got.request.status, UIL_SUCCESS);
    EXPECT_TRUE(isMacOf(got.request, m, 1));
    EXPECT_GT(gotAt, haltFrom) << "the get was still running when the halt began";
    EXPECT_GE(haltedAt, gotAt) << "the halt freed nothing while the get ran in it";
}

TEST(RelayDriverRoadTwoAdapters, LastRegistrationWinsAndEachHaltClearsOnlyItsOwn) {
    machine::TestMachine m(machineOf(win32::Edition::Win98, 2));
    const machine::HostReport started = m.start();
    ASSERT_TRUE(started.ok) << started.text();
    auto macAnswered = [&](int adapter) {
        bool answered = false;
        m.run([&] {
            RelayTool tool;
            ASSERT_TRUE(tool.open());
            const ToolCall connected = tool.connect();
            ASSERT_TRUE(connected.ok) << connected.error;
            const ToolCall c = tool.get(connected.request.handle, RID_OWN_MAC_ADDRESS, 4);
            answered = c.ok && c.request.status == UIL_SUCCESS && isMacOf(c.request, m, adapter);
            tool.send(toolRequest(UIL_FUNC_DISCONNECT, connected.request.handle));
        });
        return answered;
    };
    // The host starts adapter 2 after adapter 1.
    EXPECT_TRUE(macAnswered(2));
    haltAdapter(m, 1);
    EXPECT_TRUE(macAnswered(2)) << "the first adapter's halt left the second one's registration";
    haltAdapter(m, 2);
    m.run([&] {
        RelayTool tool;
        ASSERT_TRUE(tool.open());
        EXPECT_EQ(tool.connect().error, kRelayNotRegistered);
    });
}

}  // namespace
