// The machine's host as its own process and a tool as another: tarnet-machine
// start boots the host with the test driver, a tool process reaches it over
// the socket with the 8204-byte request and the rules of its edition, and
// tarnet-machine stop halts it.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "machine/edition_layout.h"
#include "machine/tests/host_probe.h"
#include "machine/tests/host_test_driver.h"
#include "platform/win32/errors.h"
#include "testing/case_names.h"
#include "tests/cross_machine.h"
#include "tests/run_program.h"

using namespace hosttest;
using crosstest::ProgramRun;
using crosstest::runProgram;
using win32::Edition;

namespace {

const std::string kBin = TARNET_TEST_BIN_DIR;
// Must follow kBin, since the constants of one file are initialised from top to bottom.
const std::string kMachineTool = kBin + "/tarnet-machine";
const std::string kProbe = HOST_PROBE_PATH;

// A machine of its own, and the host probe run on it.
struct CrossMachine : crosstest::CrossMachine {
    explicit CrossMachine(Edition edition) : crosstest::CrossMachine(edition, kBin) {}
    ProgramRun probe(const std::vector<std::string>& args) const { return program(kProbe, args); }
};

// Builds the line host-probe prints for one request, in the same format, so that whole outputs can
// be compared. The longest line needs 42 bytes: 1, 10, 10 and 16 characters, three spaces, the
// newline and the terminator.
std::string line(bool ok, win32::DWORD error, win32::DWORD returned,
                 const std::vector<uint8_t>& buffer) {
    char text[80];
    std::snprintf(text, sizeof text, "%d %u %u %016llx\n", ok ? 1 : 0, unsigned(error),
                  unsigned(returned), static_cast<unsigned long long>(fingerprint(buffer)));
    return text;
}

// What the tool must print for the probes 4:20, 4:4097, refuse:2 and 4:4098.
std::string expectedProbes(Edition e) {
    // A request takes 10 bytes and 2 for each unit of length. Length 20 returns 50 bytes, 4097
    // exactly fills the 8204, and 4098 would need 8206 and fails. Through the relay of Windows 98
    // and ME both failures give the same error, while the other editions tell a refusal from a
    // buffer that is too small.
    const bool relay = e == Edition::Win98 || e == Edition::WinME;
    // The refused request comes back with the driver's status stored in it although the call
    // fails; the one that is too long comes back as it was sent.
    std::vector<uint8_t> refused = probeRequest(kTestRefuse, 2);
    bytes::store16(refused, kUilStatusOffset, UIL_ERR_LEN);
    return line(true, 0, 10 + 40, answeredProbe(UIL_FUNC_GET_INFO, 20, kDefaultTag)) +
           line(true, 0, kUilRequestBytes, answeredProbe(UIL_FUNC_GET_INFO, 4097, kDefaultTag)) +
           line(false, relay ? kRelayQueryFailed : win32::ERROR_GEN_FAILURE, 0, refused) +
           line(false, relay ? kRelayQueryFailed : win32::ERROR_INSUFFICIENT_BUFFER, 0,
                probeRequest(UIL_FUNC_GET_INFO, 4098));
}

// How a tool of the edition names adapter 1's device.
std::vector<std::string> deviceArgs(Edition e) {
    // NT 4.0 needs a DOS device name defined before the open, so its arguments carry the
    // definition and then the same name again as the device. Windows 98 and ME open the relay's
    // file, and the other editions open the adapter by its instance id.
    switch (e) {
        case Edition::NT4:
            return {"--define", "QLKIV521", "\\Device\\QLKIV521", "QLKIV521"};
        case Edition::Win98:
        case Edition::WinME:
            return {kRelayFile};
        default:
            return {machine::adapterKeys(e, 1).netCfgInstanceId};
    }
}

class HostProcess : public ::testing::TestWithParam<Edition> {};

// Takes one host through its life with a tool in another process: start, four requests, stop, and
// an open that must then fail. deviceArgs is used again for the last open, so it takes the same
// route as the one that worked.
TEST_P(HostProcess, ToolProcessReachesTheTestDriverOverTheSocket) {
    const Edition e = GetParam();
    CrossMachine m(e);
    const ProgramRun started = m.tool({"start", "--driver", kDriverModule});
    ASSERT_EQ(started.exit, 0) << started.output;
    EXPECT_NE(started.output.find("adapter 1 (norvex wireless USB RQ630): started\n"),
              std::string::npos)
        << started.output;

    std::vector<std::string> args = deviceArgs(e);
    // The probe parses numbers with base 0, so 0x7F is read as hexadecimal.
    for (const char* p : {"4:20", "4:4097", "0x7F:2", "4:4098"}) args.push_back(p);
    const ProgramRun probed = m.probe(args);
    // Two of the four requests fail, yet the exit code is 0: it tells only that the device opened
    // and the arguments were well formed.
    EXPECT_EQ(probed.exit, 0);
    EXPECT_EQ(probed.output, expectedProbes(e));

    const ProgramRun stopped = m.tool({"stop"});
    EXPECT_EQ(stopped.exit, 0) << stopped.output;
    // The whole text is compared, which also fixes the order: the adapter halts, the driver stops,
    // then the host ends.
    EXPECT_EQ(stopped.output,
              "adapter 1 (norvex wireless USB RQ630): halted\ndriver HOSTTEST.SYS: stopped\nthe "
              "host has stopped\n");
    // With the host gone the device is gone, as with no driver.
    EXPECT_EQ(m.probe(deviceArgs(e)).output, "open failed 2\n");
}

// One edition for each branch of deviceArgs: the relay file, the defined name and the instance id.
INSTANTIATE_TEST_SUITE_P(Editions, HostProcess,
                         ::testing::Values(Edition::Win98, Edition::NT4, Edition::WinXP),
                         [](const auto& info) {
                             return tarnet::testing::editionCaseName(info.param);
                         });

TEST(HostProcessTool, OneHostPerMachineAndStopSaysWhenThereIsNone) {
    CrossMachine m(Edition::Win2000);
    ASSERT_EQ(m.tool({"start", "--driver", kDriverModule}).exit, 0);
    const ProgramRun second = m.tool({"start", "--driver", kDriverModule});
    EXPECT_EQ(second.exit, 1);
    EXPECT_NE(second.output.find("tarnet-machine: a host already runs for this machine (pid "),
              std::string::npos)
        << second.output;
    // Succeeds only if the refused second start left the first host running.
    EXPECT_EQ(m.tool({"stop"}).exit, 0);
    const ProgramRun none = m.tool({"stop"});
    EXPECT_EQ(none.exit, 1);
    EXPECT_EQ(none.output, "tarnet-machine: no host runs for this machine\n");
}

// Starts without --driver, so the machine's own driver is the one that sleeps. The probes name a
// device and no requests: they test the open alone, and one that succeeds prints nothing.
TEST(HostProcessTool, PowerTakesTheDriversAdapterThroughASleep) {
    CrossMachine m(Edition::WinXP);
    ASSERT_EQ(m.tool({"start"}).exit, 0);
    const std::string device = machine::adapterKeys(Edition::WinXP, 1).netCfgInstanceId;
    const ProgramRun slept = m.tool({"power", "suspend"});
    EXPECT_EQ(slept.exit, 0) << slept.output;
    EXPECT_EQ(slept.output, "adapter 1 (norvex wireless USB RQ630): halted for the sleep\n");
    // During the sleep the device cannot be found, the same error as with no host.
    EXPECT_EQ(m.probe({device}).output, "open failed 2\n");
    const ProgramRun woke = m.tool({"power", "resume"});
    EXPECT_EQ(woke.exit, 0) << woke.output;
    EXPECT_EQ(woke.output, "adapter 1 (norvex wireless USB RQ630): awake\n");
    EXPECT_NE(m.probe({device}).output, "open failed 2\n");
    const ProgramRun stopped = m.tool({"stop"});
    EXPECT_NE(stopped.output.find("adapter 1 (norvex wireless USB RQ630): halted\n"),
              std::string::npos)
        << stopped.output;
}

TEST(HostProcessTool, ForegroundHostHaltsInOrderOnTerm) {
    CrossMachine m(Edition::WinXP);
    crosstest::RunningProgram run(kMachineTool, {"run", "--driver", kDriverModule}, m.env);
    // The signal has to wait for this line; sent sooner, it could reach a host that is still
    // starting.
    ASSERT_TRUE(run.waitFor("stop with Ctrl-C or tarnet-machine stop\n")) << run.output();
    EXPECT_NE(run.output().find("driver HOSTTEST.SYS: registered as NDIS 5.1\n"),
              std::string::npos);
    run.signal(SIGTERM);
    // The output is complete only after the process has ended, so the halt lines are looked for
    // here.
    const ProgramRun ended = run.finish();
    EXPECT_EQ(ended.exit, 0);
    EXPECT_NE(ended.output.find(
                  "adapter 1 (norvex wireless USB RQ630): halted\ndriver HOSTTEST.SYS: stopped\n"),
              std::string::npos)
        << ended.output;
}

// A missing driver makes start return 1, but the host keeps running and the fixture's destructor
// stops it. The adapter was never started, so opening its device fails as if there were no host.
TEST(HostProcessTool, HostWithoutItsEditionsDriverRunsAndSaysSo) {
    CrossMachine m(Edition::WinXP);
    const ProgramRun started = m.tool({"start", "--driver", "NOSUCH.SYS"});
    EXPECT_EQ(started.exit, 1);
    EXPECT_NE(
        started.output.find("adapter 1 (norvex wireless USB RQ630): not started, no driver\n"),
        std::string::npos)
        << started.output;
    EXPECT_NE(started.output.find("not everything started (the host runs on"), std::string::npos);
    EXPECT_EQ(m.probe({machine::adapterKeys(Edition::WinXP, 1).netCfgInstanceId}).output,
              "open failed 2\n");
}

}  // namespace
