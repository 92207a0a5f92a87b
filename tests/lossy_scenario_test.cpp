// A machine whose scenario makes its adapter's transport lossy, in-process
// on the simulated clock: every answer the driver waits for after a loss
// costs it simulated ticks only. The console utility and the configuration
// library still get every answer.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "machine/host/test_machine.h"
#include "regcfg/tests/console_machine.h"
#include "sim/air/scenario.h"
#include "tests/configapi_session.h"

namespace {

// The faults as a machine's radio.scenario gives them (hostile_machine_test
// lists them through a started machine's show).
constexpr const char* kLossyFaults =
    "\n[faults]\nseed = 3\ndrop = 5% in\nduplicate = 10%\nreorder = 10% out\nunplug = 600s\n";

struct BinFolder {
    BinFolder() { ::setenv("TARNET_BIN_DIR", TARNET_TEST_BIN_DIR, 0); }
};

machine::TestMachineOptions lossyMachine() {
    const sim::air::ParseResult parsed = sim::air::parseScenario(
        sim::air::formatScenario(sim::air::defaultScenario()) + kLossyFaults);
    EXPECT_TRUE(parsed.scenario) << parsed.error;
    machine::TestMachineOptions o;
    o.scenario = parsed.scenario;
    return o;
}

TEST(LossyMachine, TheToolsAndTheLibraryGetEveryAnswerThroughALossyTransport) {
    BinFolder bin;
    machine::TestMachine m(lossyMachine());
    const machine::HostReport started = m.start();
    ASSERT_TRUE(started.ok) << started.text();
    m.runFor(sched::seconds(3));  // the firmware downloaded and the card joined
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const regcfgtest::ConsoleRun mac =
            regcfgtest::runConsole(m.scheduler(), regcfg::QCKIV52, {"M"});
        EXPECT_EQ(mac.code, 0) << mac.out;
        EXPECT_EQ(mac.out.size(), 12u) << mac.out;
        EXPECT_EQ(mac.out.find('X'), std::string::npos) << mac.out;
        crosstest::LibrarySession session;
        m.run([&] { session = crosstest::runLibrarySession(m.edition(), 3 + i); });
        EXPECT_EQ(session.exit, 0) << session.output;
        EXPECT_NE(session.output.find("QLChannelGet 0 " + std::to_string(3 + i) + "\n"),
                  std::string::npos)
            << session.output;
    }
}

}  // namespace
