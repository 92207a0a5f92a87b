// A whole machine whose adapter loses or garbles a tenth of the messages
// each way, on the simulated clock: tool sessions that put and get the own
// channel and apply, one session at a time as separate tool runs would, and
// the console utility's address query, still get their answers through the
// driver's transport, its restarts and its retries, and never a stale one.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "adapter/lib/access_state.h"
#include "machine/host/test_machine.h"
#include "regcfg/console_utility.h"
#include "tests/access_tool.h"

namespace {

using sim::air::Direction;
using sim::air::MessageFault;

constexpr int kSessions = 100;
constexpr int kAddressQueries = 10;

struct Loss {
    const char* what;
    MessageFault fault;
};

void PrintTo(const Loss& l, std::ostream* os) {
    *os << l.what;
}

machine::TestMachineOptions lossyMachine(MessageFault fault) {
    sim::air::FaultPlan plan;
    plan.seed = 3;
    for (const Direction d : {Direction::Out, Direction::In}) plan.rates.push_back({fault, d, 0.1});
    machine::TestMachineOptions o;
    o.scenario = sim::air::defaultScenario();
    o.scenario->faults.push_back(plan);
    return o;
}

bool failed(const AccessToolRun& r) {
    return r.connect || r.put || r.get || r.action;
}

class LossyMachine : public ::testing::TestWithParam<Loss> {};

TEST_P(LossyMachine, SessionsAndTheConsoleUtilityGetFreshAnswersThroughIt) {
    machine::TestMachine m(lossyMachine(GetParam().fault));
    const machine::HostReport started = m.start();
    ASSERT_TRUE(started.ok) << started.text();
    m.runFor(sched::seconds(3));

    int lost = 0, stale = 0;
    std::ostringstream failures;
    for (int i = 0; i < kSessions; ++i) {
        const uint16_t channel = uint16_t(1 + i % 11);
        AccessToolRun r;
        m.run([&] {
            ScopedAccessState own;
            r = runAccessTool("KIV", channel);
        });
        lost += failed(r);
        // A get that succeeded reads what this session put.
        if (!r.connect && !r.put && !r.get && r.channelRead != channel) ++stale;
        if (failed(r))
            failures << "session " << i << ": connect " << r.connect << " put " << r.put << " get "
                     << r.get << " apply " << r.action << "\n";
    }
    EXPECT_LE(lost, 1) << failures.str();
    EXPECT_EQ(stale, 0);

    int queriesFailed = 0;
    for (int i = 0; i < kAddressQueries; ++i) {
        std::ostringstream out;
        regcfg::ExitCode code = regcfg::kExitUsage;
        const std::string args[] = {"QCKIV52", "M"};
        m.run([&] {
            ScopedAccessState own;
            code = regcfg::runConsoleUtility(regcfg::QCKIV52, args, out);
        });
        const bool ok = code == regcfg::kExitSuccess && out.str().size() == 12 &&
                        out.str().find('X') == std::string::npos;
        queriesFailed += !ok;
    }
    EXPECT_LE(queriesFailed, 1);
}

INSTANTIATE_TEST_SUITE_P(TenthOfMessagesBothWays, LossyMachine,
                         ::testing::Values(Loss{"dropped", MessageFault::Drop},
                                           Loss{"corrupted", MessageFault::Corrupt}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
