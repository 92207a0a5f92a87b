// The access library end to end on every edition with a driver: a tool's
// calls reach the edition's real driver module in a whole machine on the
// simulated clock, and through it the simulated adapter.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "adapter/lib/access_state.h"
#include "adapter/lib/driver_connection.h"
#include "machine/host/test_machine.h"
#include "testing/case_names.h"
#include "tests/access_driver_session.h"

using machine::AdapterReadout;
using machine::TestMachine;
using machine::TestMachineOptions;
using win32::Edition;

namespace {

constexpr const char* kNetwork = "e2e-net";
// The port status these tests expect once the card has joined the network.
constexpr uint16_t kJoined = 4;

struct EditionCase {
    Edition edition;
    uint16_t variant;  // of the driver's identity: the NDIS 5.0 build of 98 and ME is 1
};

// GoogleTest finds this through the parameter's type, so a failure shows the edition and not the
// raw bytes of the struct.
void PrintTo(const EditionCase& c, std::ostream* os) {
    *os << "Windows " << win32::editionName(c.edition);
}

const EditionCase kEditions[] = {
    {Edition::Win98, 1},
    {Edition::WinME, 1},
    {Edition::Win2000, 2},
    {Edition::WinXP, 2},
};

// One access point, so that the network the card joins is known.
TestMachineOptions machineOf(Edition edition) {
    TestMachineOptions o;
    o.edition = edition;
    sim::air::AccessPoint ap;
    ap.name = "ap";
    ap.bssid = {0x02, 0x54, 0x4E, 0xAA, 0x00, 0x01};
    ap.ssid = kNetwork;
    ap.channel = 6;
    // The access point is all there is in the air; the scenario's other lists stay empty.
    o.scenario = sim::air::Scenario{{ap}, {}, {}, {}, {}};
    return o;
}

// A machine started and given time for the card to join.
struct RunningMachine {
    TestMachine m;
    explicit RunningMachine(Edition edition) : m(machineOf(edition)) {
        const machine::HostReport started = m.start();
        // An EXPECT, because a fatal assertion cannot be used in a constructor. A failed start is
        // therefore reported and the test runs on.
        EXPECT_TRUE(started.ok) << started.text();
        m.runFor(sched::seconds(3));
    }
    // Runs body inside the machine with an access state of its own, which ends with it. Calls made
    // one after the other thus behave like separate runs of a tool, and nothing of a connection is
    // carried over in the library's state.
    template <class Tool>
    void tool(Tool&& body) {
        m.run([&] {
            ScopedAccessState own;
            body();
        });
    }
};

class AccessEndToEnd : public ::testing::TestWithParam<EditionCase> {};

// Covers one whole tool session: connect, read the adapter, write the SSID, read it back, apply,
// read it again and disconnect. A second session then shows that the adapter still works after the
// apply.
TEST_P(AccessEndToEnd, ToolReadsAndWritesTheAdapterThroughTheDriver) {
    RunningMachine machine(GetParam().edition);
    DriverSessionRun run;
    machine.tool([&] { run = runDriverSession("KIV", kNetwork); });

    const AdapterReadout& r = run.readout;
    // Fatal, as the values read below mean nothing without a connection.
    ASSERT_EQ(r.connect, UIL_SUCCESS);
    EXPECT_EQ(r.macStatus, UIL_SUCCESS);
    EXPECT_EQ(r.mac, machine.m.installed(1).device.mac);
    EXPECT_EQ(r.identityStatus, UIL_SUCCESS);
    // The second word is what tells the driver builds apart, so it comes from the table of
    // editions.
    EXPECT_EQ(r.identity, (std::array<uint16_t, 4>{51, GetParam().variant, 7, 64}));
    EXPECT_EQ(r.portStatusStatus, UIL_SUCCESS);
    EXPECT_EQ(r.portStatus, kJoined);
    EXPECT_EQ(r.ssid, kNetwork);
    EXPECT_EQ(run.putSsid, UIL_SUCCESS);
    EXPECT_EQ(run.getSsid, UIL_SUCCESS);
    EXPECT_EQ(run.ssidRead, kNetwork);
    EXPECT_EQ(run.action, UIL_SUCCESS);
    EXPECT_EQ(run.getSsidApplied, UIL_SUCCESS);
    EXPECT_EQ(run.ssidApplied, kNetwork) << "the kept name is replayed at the apply";
    EXPECT_EQ(r.disconnect, UIL_SUCCESS);

    // The apply re-enabled the card; it joins the network it was given again.
    machine.m.runFor(sched::seconds(3));
    AdapterReadout after;
    machine.tool([&] { after = machine::readAdapter("KIV"); });
    EXPECT_EQ(after.connect, UIL_SUCCESS);
    EXPECT_EQ(after.portStatus, kJoined);
    EXPECT_EQ(after.ssid, kNetwork);
    // Counted since the machine started, so this covers the driver's own traffic with the adapter
    // as well as the tool's.
    EXPECT_EQ(machine.m.device(1).violations().total(), 0u);
}

TEST_P(AccessEndToEnd, AfterASleepTheDriverStartsAgainAndTheCardRejoins) {
    RunningMachine machine(GetParam().edition);
    machine::HostReport slept, woke;
    // The suspend is called from inside the machine, like a tool's work, and its report is brought
    // out to be checked here.
    machine.m.run([&] { slept = machine.m.host().suspend(); });
    EXPECT_NE(slept.text().find(": halted for the sleep\n"), std::string::npos) << slept.text();
    AdapterReadout asleep;
    machine.tool([&] { asleep = machine::readAdapter("KIV"); });
    // Any error will do; which one is left open.
    EXPECT_NE(asleep.connect, UIL_SUCCESS) << "no adapter while the machine sleeps";

    machine.m.run([&] { woke = machine.m.host().resume(); });
    EXPECT_TRUE(woke.ok) << woke.text();
    // The resume starts the driver again, but the card needs simulated time to join before its
    // port status is read.
    machine.m.runFor(sched::seconds(3));
    AdapterReadout after;
    machine.tool([&] { after = machine::readAdapter("KIV"); });
    EXPECT_EQ(after.connect, UIL_SUCCESS);
    EXPECT_EQ(after.mac, machine.m.installed(1).device.mac);
    EXPECT_EQ(after.portStatus, kJoined);
    EXPECT_EQ(after.ssid, kNetwork);
    EXPECT_EQ(machine.m.device(1).violations().total(), 0u);
}

TEST_P(AccessEndToEnd, TheMachineLogsEachActionGetAndPutWithItsResult) {
    RunningMachine machine(GetParam().edition);
    using Kind = machine::DriverRequest::Kind;
    machine::RequestLog& log = machine.m.requests();
    uint32_t otherGet = machine::kNotRun;  // whatever the driver answers, the log says the same
    machine.tool([&] {
        // Inside a lambda a failed ASSERT leaves just the lambda. The comparison of the log below
        // would still run, and fail too.
        ASSERT_EQ(uil_connect("KIV"), UIL_SUCCESS);
        log.clear();  // the connect's own identity check is not this test's
        uil_action(UIL_ACT_BLOCK);
        std::array<uint16_t, 1> port{};
        machine::getRecord(RID_PORT_STATUS, port);
        machine::putRecord(RID_DESIRED_SSID, machine::countedWords(kNetwork, 32));
        std::array<uint16_t, 1> none{};
        // The result is kept and not judged: the expected entry is built from it, so the test
        // holds whatever the driver says to this type.
        otherGet = machine::getRecord(0x0001, none);
        uil_action(UIL_ACT_UNBLOCK);
        uil_action(UIL_ACT_APPLY);
        uil_disconnect();
        // Without a connection nothing reaches the driver.
        uil_action(UIL_ACT_BLOCK);
    });
    const std::vector<machine::DriverRequest> expected{
        {Kind::Action, UIL_ACT_BLOCK, UIL_SUCCESS, true},
        {Kind::Get, RID_PORT_STATUS, UIL_SUCCESS, true},
        {Kind::Put, RID_DESIRED_SSID, UIL_SUCCESS, true},
        {Kind::Get, 0x0001, uint16_t(otherGet), true},
        {Kind::Action, UIL_ACT_UNBLOCK, UIL_SUCCESS, true},
        {Kind::Action, UIL_ACT_APPLY, UIL_SUCCESS, true},
    };
    // Compares order, codes and results together. Six entries for seven calls: the disconnect and
    // the block after it must leave no trace.
    EXPECT_EQ(log.entries(), expected);
    // The same log seen through one kind of request: the gets and puts in between drop out and the
    // order stays.
    EXPECT_EQ(log.codes(Kind::Action),
              (std::vector<uint16_t>{UIL_ACT_BLOCK, UIL_ACT_UNBLOCK, UIL_ACT_APPLY}));
    EXPECT_EQ(machine::describe(expected[0]), "ACTION 0x000B -> 0x0000");
    // A made-up entry, as no call above fails to be delivered. The flag adds the words in brackets
    // to the text.
    EXPECT_EQ(machine::describe({Kind::Get, 0xFD40, UIL_ERR_NSTL, false}),
              "GET 0xFD40 -> 0x0045 (not delivered)");
}

TEST_P(AccessEndToEnd, ASecondToolIsRefusedWhileTheFirstHoldsTheConnection) {
    RunningMachine machine(GetParam().edition);
    // The two events fix the order. The second tool tries to connect after the first has its
    // connection, and the first goes on after the second was turned away, so the refusal falls
    // while the connection is held.
    sched::Event firstConnected, secondDone;
    // A start value that stands for a call never made, so a step that was skipped cannot pass for
    // a success.
    uint32_t first = machine::kNotRun, refused = machine::kNotRun;
    uint32_t stillHeld = machine::kNotRun, released = machine::kNotRun;
    int finished = 0;
    sched::Scheduler& cpu = machine.m.scheduler();
    cpu.spawn(
        [&] {
            ScopedAccessState own;
            first = uil_connect("KIV");
            firstConnected.set();
            secondDone.wait();
            // The refusal freed nothing of this tool's connection.
            std::array<uint16_t, 1> port{};
            stillHeld = machine::getRecord(RID_PORT_STATUS, port);
            released = uil_disconnect();
            ++finished;
        },
        {"first tool"});
    cpu.spawn(
        [&] {
            // Each tool has its own access state, so they meet at the driver like two separate
            // programs.
            ScopedAccessState own;
            firstConnected.wait();
            refused = uil_connect("KIV");
            secondDone.set();
            ++finished;
        },
        {"second tool"});
    // The limit is simulated time: should one tool wait for an event that never comes, the test
    // fails here and does not hang.
    ASSERT_TRUE(cpu.runUntil([&] { return finished == 2; }, sched::seconds(10)));
    EXPECT_EQ(first, UIL_SUCCESS);
    EXPECT_EQ(refused, UIL_ERR_IN_USE);
    EXPECT_EQ(stillHeld, UIL_SUCCESS);
    EXPECT_EQ(released, UIL_SUCCESS);

    // With the first tool gone the connection must be free again, and the refused attempt must not
    // have left it taken.
    AdapterReadout second;
    machine.tool([&] { second = machine::readAdapter("KIV"); });
    EXPECT_EQ(second.connect, UIL_SUCCESS);
    EXPECT_EQ(second.macStatus, UIL_SUCCESS);
    EXPECT_EQ(second.disconnect, UIL_SUCCESS);
}

// Runs the tests once for each row of the table. The edition's name in place of a row number keeps
// a test's name the same when rows are added or moved.
INSTANTIATE_TEST_SUITE_P(Editions, AccessEndToEnd, ::testing::ValuesIn(kEditions),
                         [](const auto& info) {
                             return tarnet::testing::editionCaseName(info.param.edition);
                         });

}  // namespace
