/*
 * Checks that reading the endpoint table drops dead and malformed lines from both the result and
 * the file, and where the port shift begins and ends.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/net/loopback_network.h"
#include "platform/tests/temp_machine.h"

namespace net {
namespace {

TEST(EndpointTable, LinesOfProcessesThatAreGoneAndBrokenLinesDrop) {
    win32::testing::TempMachine machine;
    // The child exits at once and waitpid reaps it, so its id belongs to no running process when
    // the table is read.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    machine.write("machine/network/endpoints",
                  "127.1.2.1 192 " + std::to_string(::getpid()) + " modem\n" + "127.1.2.100 5000 " +
                      std::to_string(gone) + " gone\n" + "127.1.2.300 5000 1 bad address\n" +
                      "127.1.2.100 70000 1 bad port\n" + "nonsense\n");
    const auto table = readEndpointTable();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].endpoint, (Endpoint{0x7F010201, 192}));
    EXPECT_EQ(table[0].process, ::getpid());
    EXPECT_EQ(table[0].owner, "modem");
    // The walk wrote back what it kept.
    EXPECT_EQ(machine.read("machine/network/endpoints"),
              "127.1.2.1 192 " + std::to_string(::getpid()) + " modem\n");
}

TEST(EndpointTable, PortsBelow1024AreShiftedOnTheHost) {
    EXPECT_EQ(hostPortOf(192), 40192);
    EXPECT_EQ(machinePortOf(40192), 192);
    EXPECT_EQ(hostPortOf(0), 0);
    EXPECT_EQ(hostPortOf(1024), 1024);
    // The shifted range ends at 1023 + 40000 = 41023, so 41024 is an ordinary port and maps to
    // itself.
    EXPECT_EQ(machinePortOf(41024), 41024);
    EXPECT_EQ(machinePortOf(50000), 50000);
}

}  // namespace
}  // namespace net
