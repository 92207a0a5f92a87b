/*
 * Runs datagram sockets whose receive callback depends on the window message loop, over an
 * in-process network. The program sends two datagrams to its own machine's address and then sits
 * in a message box, so they can only be reported if the box's nested loop pumps them. The test
 * body looks at the result while the box is still open, answers it, and checks that a datagram
 * sent after the close is not reported. The fixture has to reset the sockets and install the
 * network before a socket is created.
 */
#include "platform/ui/async_socket.h"

#include <string>
#include <vector>

#include "platform/net/inprocess_network.h"
#include "platform/net/interfaces.h"
#include "platform/net/net_testing.h"
#include "platform/tests/temp_machine.h"
#include "platform/ui/tests/ui_fixture.h"

namespace uitest {
namespace {

class Listener : public ui::AsyncSocket {
  public:
    std::vector<std::string> got;

  protected:
    void onReceive(int error) override {
        char buffer[64];
        std::string from;
        unsigned port = 0;
        // n is a byte count and the payload carries no terminator, so the string is built from
        // buffer and n; zero or less is recorded as "error".
        const int n = receiveFrom(buffer, sizeof buffer, from, port);
        got.push_back(n > 0 ? std::string(buffer, size_t(n)) + " from " + from : "error");
    }
};

class AsyncSocketTest : public UiTest {
  protected:
    void SetUp() override {
        net::testing::resetSockets();
        ASSERT_EQ(net::writeInterfaceTable({{false, "", "{W}", "wired", {2, 0, 0, 0, 0, 1}}}, 1),
                  0);
        net::setNetwork(network_);
    }
    void TearDown() override {
        net::testing::resetSockets();
        net::setNetwork(nullptr);
    }
    win32::testing::TempMachine machine_;
    std::shared_ptr<net::InProcessNetwork> network_ = std::make_shared<net::InProcessNetwork>(cpu);
};

TEST_F(AsyncSocketTest, ReceivesInsideANestedModalLoopAndNotAfterClose) {
    Listener listener;
    int boxResult = 0;
    runUi([&] {
        net::WSADATA data;
        ASSERT_EQ(net::WSAStartup(net::MAKEWORD(1, 1), &data), 0);
        ASSERT_TRUE(listener.create(5150));
        ui::AsyncSocket sender;
        ASSERT_TRUE(sender.create());
        const std::string self = net::dotted(net::machineSubnet() | net::kFirstWiredHost);
        ASSERT_EQ(sender.sendTo("one", 3, 5150, self.c_str()), 3);
        ASSERT_EQ(sender.sendTo("two", 3, 5150, self.c_str()), 3);
        boxResult = MessageBox(nullptr, "Warten", "Test", MB_OK);
        listener.close();
        // Nothing listens on the port any more, so got must still hold two entries at the end.
        sender.sendTo("three", 5, 5150, self.c_str());
        sched::Scheduler::sleep(sched::ms(10));
    });
    settle(sched::ms(5));
    const std::string self = net::dotted(net::machineSubnet() | net::kFirstWiredHost);
    EXPECT_EQ(listener.got, (std::vector<std::string>{"one from " + self, "two from " + self}));
    EXPECT_TRUE(user.answerMessageBox(IDOK));
    settle(sched::ms(20));
    EXPECT_EQ(boxResult, IDOK);
    EXPECT_EQ(listener.got.size(), 2u);
}

}  // namespace
}  // namespace uitest
