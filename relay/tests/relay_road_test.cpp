// The road of a tool's request on 98 and ME: a driver's adapter loads the
// relay, checks its version and registers; a tool opens the relay through
// CreateFile and sends private requests through DeviceIoControl; the
// driver's answers come back with the bytes it wrote.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "adapter/shared/uil_codes.h"
#include "relay/relay_interface.h"
#include "relay/tests/relay_machine.h"
#include "relay/tests/relay_test_driver.h"
#include "relay/tests/relay_tool.h"

using namespace relaytest;
using sched::ms;
using sched::seconds;

namespace {

uint16_t word0(const UilRequest& r) {
    return uint16_t(r.data[0] | r.data[1] << 8);
}

struct Edition {
    const char* name;
    win32::Edition edition;
    uint32_t osLevel;
};
void PrintTo(const Edition& e, std::ostream* os) {
    *os << e.name;
}

class RelayRoad : public ::testing::TestWithParam<Edition> {};

INSTANTIATE_TEST_SUITE_P(Editions, RelayRoad,
                         ::testing::Values(Edition{"Win98", win32::Edition::Win98, kOsLevel98},
                                           Edition{"WinME", win32::Edition::WinME, kOsLevelMe}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(RelayRoad, ToolGetsTheRegisteredDriversAnswers) {
    RelayMachine m(GetParam().edition);
    TestRelayAdapter adapter({.osLevel = GetParam().osLevel, .mark = 7});
    m.run([&] {
        adapter.enable();
        ASSERT_TRUE(adapter.relayRegistered());
        RelayTool tool;
        ASSERT_TRUE(tool.open());
        // No relay under the name with "48": the tool finds it under its own file name.
        EXPECT_EQ(tool.openedName(), "\\\\.\\QUKIV51.VXD");

        ToolCall c = tool.connect();
        ASSERT_TRUE(c.ok);
        EXPECT_EQ(c.request.status, UIL_SUCCESS);
        EXPECT_EQ(c.request.handle, adapter.handle());
        EXPECT_EQ(c.bytesReturned, 10u);

        c = tool.get(adapter.handle(), 0xFC03, 3);
        ASSERT_TRUE(c.ok);
        EXPECT_EQ(c.request.status, UIL_SUCCESS);
        EXPECT_EQ(word0(c.request), 7);
        EXPECT_EQ(c.bytesReturned, 16u);  // 10 and the record's 3 words

        // The driver's own outcomes come back in the status, the call succeeding.
        c = tool.connect();
        EXPECT_TRUE(c.ok);
        EXPECT_EQ(c.request.status, UIL_ERR_IN_USE);
        c = tool.send(toolRequest(UIL_FUNC_DISCONNECT, 0));
        EXPECT_TRUE(c.ok);
        EXPECT_EQ(c.request.status, UIL_ERR_WRONG_IFB);
        EXPECT_TRUE(tool.close());
    });
    m.run([&] { adapter.halt(); });
    EXPECT_TRUE(m.faults.empty());
}

TEST_P(RelayRoad, WithoutLoadVxDTheToolOpensTheRelayButNoDriverAnswers) {
    RelayMachine m(GetParam().edition);
    TestRelayAdapter adapter({.loadVxD = 0, .osLevel = GetParam().osLevel});
    m.run([&] {
        adapter.enable();
        EXPECT_FALSE(adapter.relayRegistered());
        RelayTool tool;
        ASSERT_TRUE(tool.open());
        const ToolCall c = tool.connect();
        EXPECT_FALSE(c.ok);
        EXPECT_EQ(c.error, kRelayNotRegistered);
        EXPECT_EQ(c.request.status, UIL_ERR_NSTL);  // untouched
        EXPECT_TRUE(tool.close());
    });
    EXPECT_EQ(adapter.queries(), 0);
}

TEST_P(RelayRoad, AfterTheRegisteredAdapterHaltsCallsFailUntilAnotherRegisters) {
    RelayMachine m(GetParam().edition);
    TestRelayAdapter first({.osLevel = GetParam().osLevel, .mark = 1});
    TestRelayAdapter next({.osLevel = GetParam().osLevel, .mark = 2});
    m.run([&] {
        first.enable();
        RelayTool tool;  // stays open across the restart
        ASSERT_TRUE(tool.open());
        EXPECT_TRUE(tool.connect().ok);
        first.halt();
        for (int i = 0; i < 2; ++i) {
            const ToolCall c = tool.connect();
            EXPECT_FALSE(c.ok);
            EXPECT_EQ(c.error, kRelayNotRegistered);
        }
        next.enable();
        const ToolCall c = tool.connect();
        EXPECT_TRUE(c.ok);
        EXPECT_EQ(c.request.handle, next.handle());
        next.halt();
    });
    EXPECT_EQ(first.queries(), 1);
}

TEST(RelayRoadTwoAdapters, LastRegistrationWinsAndEachHaltClearsOnlyItsOwn) {
    RelayMachine m;
    TestRelayAdapter first({.mark = 1});
    TestRelayAdapter second({.mark = 2});
    m.run([&] {
        first.enable();
        second.enable();
        RelayTool tool;
        ASSERT_TRUE(tool.open());
        ToolCall c = tool.connect();
        EXPECT_EQ(c.request.handle, second.handle());
        // The first adapter's halt leaves the second one's registration.
        first.halt();
        c = tool.get(second.handle(), 0xFC03, 2);
        ASSERT_TRUE(c.ok);
        EXPECT_EQ(word0(c.request), 2);
        second.halt();
        EXPECT_EQ(tool.connect().error, kRelayNotRegistered);
    });
    EXPECT_EQ(first.queries(), 0);
}

TEST(RelayRoadHalt, WaitsForTheToolsCallInFlightBeforeTheAdapterGoes) {
    RelayMachine m;
    auto adapter =
        std::make_unique<TestRelayAdapter>(TestRelayAdapter::Settings{.answerTime = seconds(1)});
    m.run([&] { adapter->enable(); });
    ToolCall answered;
    sched::Nanos haltDone = 0;
    m.runTogether({
        {0,
         [&] {
             RelayTool tool;
             ASSERT_TRUE(tool.open());
             const uint32_t handle = tool.connect().request.handle;
             answered = tool.get(handle, 0xFC03, 2);
             EXPECT_EQ(tool.connect().error, kRelayNotRegistered);
         }},
        {ms(100),
         [&] {
             adapter->halt();
             haltDone = m.sched.now();
             adapter.reset();  // a call still running in it would now read freed memory
         }},
    });
    EXPECT_TRUE(answered.ok);
    EXPECT_EQ(word0(answered.request), 1);
    EXPECT_EQ(haltDone, seconds(1));
    EXPECT_TRUE(m.faults.empty());
}

TEST(RelayRoadHalt, WaitsOnlyForCallsIntoItsOwnAdapter) {
    RelayMachine m;
    TestRelayAdapter first({.mark = 1, .answerTime = seconds(2)});
    TestRelayAdapter second({.mark = 2, .answerTime = seconds(5)});
    sched::Nanos firstHalted = 0;
    auto toolGets = [](uint16_t mark) {
        RelayTool tool;
        ASSERT_TRUE(tool.open());
        const ToolCall c = tool.get(tool.connect().request.handle, 0xFC03, 2);
        EXPECT_EQ(word0(c.request), mark);
    };
    m.runTogether({
        {0, [&] { first.enable(); }},
        {ms(1), [&] { toolGets(1); }},
        {ms(500), [&] { second.enable(); }},
        {ms(600), [&] { toolGets(2); }},
        {seconds(1),
         [&] {
             first.halt();
             firstHalted = m.sched.now();
         }},
    });
    EXPECT_EQ(firstHalted, ms(2001));
    EXPECT_TRUE(second.relayRegistered());
    m.run([&] { second.halt(); });
}

TEST(RelayRoadRefusals, TheRelayAndTheDriverRefuseAsFailedCalls) {
    struct Case {
        const char* what;
        uint32_t code;
        std::vector<uint8_t> input;
        UilRequest request;
        bool removed;
        uint32_t error;
        int driverQueries;
    };
    const UilRequest connect = toolRequest(UIL_FUNC_CONNECT);
    // A record longer than the request's buffer can hold.
    const UilRequest tooLong = toolRequest(UIL_FUNC_GET_INFO, 0x1001, 4098, 0xFC03);
    const Case cases[] = {
        {"code 0x170001", 0x170001, oidInput(), connect, false, kRelayBadRequest, 0},
        {"input of two bytes",
         kUilDeviceControlCode,
         {0x01, 0x04},
         connect,
         false,
         kRelayBadRequest,
         0},
        {"another object identifier", kUilDeviceControlCode, oidInput(0x00010101), connect, false,
         kRelayBadRequest, 0},
        {"record too long for the buffer", kUilDeviceControlCode, oidInput(), tooLong, false,
         kRelayRefusedLength, 1},
        {"adapter surprise-removed", kUilDeviceControlCode, oidInput(), connect, true,
         kRelayRefused, 1},
    };
    for (const Case& c : cases) {
        RelayMachine m;
        TestRelayAdapter adapter({});
        m.run([&] {
            adapter.enable();
            if (c.removed) adapter.removeSurprise();
            RelayTool tool;
            ASSERT_TRUE(tool.open());
            const ToolCall call = tool.send(c.request, c.code, c.input);
            EXPECT_FALSE(call.ok) << c.what;
            EXPECT_EQ(call.error, c.error) << c.what;
            EXPECT_EQ(call.bytesReturned, 0u) << c.what;
            EXPECT_EQ(call.request.status, UIL_ERR_NSTL) << c.what;
            adapter.halt();
        });
        EXPECT_EQ(adapter.queries(), c.driverQueries) << c.what;
    }
}

}  // namespace
