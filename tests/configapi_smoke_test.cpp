// The configuration API library in a program of its own against a started
// host: tarnet-machine start boots an XP machine with the real driver and
// the simulated adapter, and configapi-smoke connects, reads and sets the
// channel and disconnects through the host's socket.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/tests/temp_folder.h"
#include "platform/win32/machine_env.h"
#include "tests/run_program.h"

using crosstest::ProgramRun;
using crosstest::runProgram;
namespace fs = std::filesystem;

namespace {

const std::string kBin = TARNET_TEST_BIN_DIR;

TEST(ConfigApiProcess, ASessionThroughTheHostSetsTheChannelAndTheNextSessionReadsIt) {
    const fs::path root = win32::testing::makeTempFolder("tarnet-configapi");
    const std::vector<std::string> env{"TARNET_MACHINE=" + (root / "machine").string(),
                                       "TARNET_BIN_DIR=" + kBin};
    const auto machine = [&](const std::vector<std::string>& args) {
        return runProgram(kBin + "/tarnet-machine", args, env);
    };
    const auto smoke = [&](const char* channel) {
        return runProgram(CONFIGAPI_SMOKE_PATH, {channel}, env);
    };

    const ProgramRun made =
        machine({"create", "--os", std::string(win32::editionName(win32::Edition::WinXP))});
    ASSERT_EQ(made.exit, 0) << made.output;
    const ProgramRun started = machine({"start"});
    ASSERT_EQ(started.exit, 0) << started.output;
    EXPECT_NE(started.output.find("driver QLKIV51B.SYS: registered as NDIS 5.1\n"),
              std::string::npos)
        << started.output;

    const ProgramRun first = smoke("7");
    EXPECT_EQ(first.exit, 0) << first.output;
    EXPECT_EQ(first.output.rfind("QLConnect 0\nQLChannelGet 0 ", 0), 0u) << first.output;
    EXPECT_TRUE(first.output.ends_with("QLChannelSet 0\nQLChannelGet 0 7\nQLDisconnect 0\n"))
        << first.output;

    const ProgramRun second = smoke("3");
    EXPECT_EQ(second.exit, 0) << second.output;
    EXPECT_EQ(second.output,
              "QLConnect 0\nQLChannelGet 0 7\nQLChannelSet 0\nQLChannelGet 0 3\nQLDisconnect 0\n");

    const ProgramRun refused = smoke("15");
    EXPECT_EQ(refused.exit, 1);
    EXPECT_NE(refused.output.find("QLChannelSet 9001\nQLChannelGet 0 3\n"), std::string::npos)
        << refused.output;

    const ProgramRun stopped = machine({"stop"});
    EXPECT_EQ(stopped.exit, 0) << stopped.output;
    // With the host gone the driver is gone: the library cannot connect.
    const ProgramRun after = smoke("7");
    EXPECT_EQ(after.exit, 1);
    EXPECT_NE(after.output.rfind("QLConnect ", 0), std::string::npos);
    EXPECT_EQ(after.output.rfind("QLConnect 0\n", 0), std::string::npos) << after.output;
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
