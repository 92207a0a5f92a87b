// Once through the machine's host as its own process: tarnet-machine start
// boots a 98 machine with the real driver, relay-get, a tool process of its
// own, opens the relay over the host's socket and gets the adapter's MAC
// address, and tarnet-machine stop halts it all.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/host/host.h"
#include "platform/tests/temp_folder.h"
#include "tests/run_program.h"

using crosstest::ProgramRun;
using crosstest::runProgram;
namespace fs = std::filesystem;

namespace {

const std::string kBin = RELAY_TEST_BIN_DIR;

std::string hex(const std::array<uint8_t, 6>& bytes) {
    std::string text;
    char two[3];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        text += two;
    }
    return text;
}

TEST(RelayHostProcess, ToolProcessGetsTheRealDriversAnswerThroughTheRelay) {
    const fs::path root = win32::testing::makeTempFolder("tarnet-relay");
    const std::vector<std::string> env = {"TARNET_MACHINE=" + (root / "machine").string(),
                                          "TARNET_BIN_DIR=" + kBin};
    auto machineTool = [&](const std::vector<std::string>& args) {
        return runProgram(kBin + "/tarnet-machine", args, env);
    };
    auto relayGet = [&] { return runProgram(RELAY_GET_PATH, {}, env); };

    const ProgramRun made = machineTool({"create", "--os", "98"});
    ASSERT_EQ(made.exit, 0) << made.output;
    const ProgramRun started = machineTool({"start"});
    EXPECT_EQ(started.exit, 0) << started.output;
    EXPECT_NE(started.output.find("driver QLKIV51.SYS: registered as NDIS 5.0\n"),
              std::string::npos)
        << started.output;

    const ProgramRun got = relayGet();
    EXPECT_EQ(got.exit, 0) << got.output;
    const std::string mac = hex(machine::deviceOptions(1).mac);
    const std::string head = "opened \\\\.\\QUKIV51.VXD\nconnect 1 0 0 10\n";
    EXPECT_EQ(got.output, head + "get 1 0 0 18 " + mac + "\n");

    const ProgramRun stopped = machineTool({"stop"});
    EXPECT_EQ(stopped.exit, 0) << stopped.output;
    EXPECT_NE(stopped.output.find("driver QLKIV51.SYS: stopped\nthe host has stopped\n"),
              std::string::npos)
        << stopped.output;
    // With the host gone no relay answers.
    EXPECT_EQ(relayGet().output, "open failed 2\n");

    machineTool({"stop"});
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
