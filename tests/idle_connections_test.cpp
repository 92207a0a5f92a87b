// A stuck or leaking process that holds connections to a started machine's
// host and says nothing on them does not take the adapter from the tools.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <vector>

#include "platform/win32/host_protocol.h"
#include "platform/win32/host_socket.h"
#include "tests/cross_machine.h"

namespace {

namespace host = win32::host;

const std::string kBin = TARNET_TEST_BIN_DIR;

TEST(IdleConnections, ThreeHundredIdleConnectionsDoNotStopTheConsoleUtility) {
    crosstest::CrossMachine m(win32::Edition::WinXP, kBin);
    ASSERT_EQ(m.tool({"start"}).exit, 0);
    std::vector<host::Fd> idle;
    for (int i = 0; i < 300; ++i) {
        auto fd = host::connectHost(m.root / "machine");
        ASSERT_TRUE(fd) << i;
        idle.push_back(std::move(*fd));
    }
    const auto begin = std::chrono::steady_clock::now();
    const crosstest::ProgramRun mac = m.program(kBin + "/QCKIV52", {"M"});
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_EQ(mac.exit, 0) << mac.output;
    EXPECT_EQ(mac.output.size(), 12u) << mac.output;
    EXPECT_EQ(mac.output.find('X'), std::string::npos) << mac.output;
    // Far below the host's idle time (30 s): the tool's connections took
    // the places of the longest idle ones.
    EXPECT_LT(took, std::chrono::seconds(10));
    // The first ones were let go, and heard so.
    std::array<uint8_t, host::kNoticeFrame> heard{};
    host::readWithoutWaiting(idle.front().get(), heard);
    EXPECT_EQ(heard, host::noticeFrame(host::Notice::Idle));
    EXPECT_EQ(m.tool({"stop"}).exit, 0);
}

}  // namespace
