// A machine with two wireless and one wired interface, its in-process
// network on a simulated clock, and Windows Sockets started.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/net/inprocess_network.h"
#include "platform/net/interfaces.h"
#include "platform/net/net_testing.h"
#include "platform/net/winsock.h"
#include "platform/sched/scheduler.h"
#include "platform/tests/temp_machine.h"
#include "platform/win32/registry_path.h"

namespace net::testing {

// Each key is used twice in SetUp: it names where the driver's values are written and it stands in
// the interface table entry. The two uses must stay the same text for an entry to lead to its
// adapter GUID.
inline constexpr const char* kDriverKey1 = "System\\CurrentControlSet\\Control\\Class\\Net\\0000";
inline constexpr const char* kDriverKey2 = "System\\CurrentControlSet\\Control\\Class\\Net\\0001";

// Members are destroyed in reverse order, so the network goes before the scheduler it was built
// on, and the machine goes last.
class NetFixture : public ::testing::Test {
  public:
    void SetUp() override {
        resetSockets();
        for (auto [key, guid] :
             {std::pair{kDriverKey1, "{11111111-2222-4333-8444-555555555555}"},
              std::pair{kDriverKey2, "{66666666-7777-4888-9999-AAAAAAAAAAAA}"}}) {
            win32::reg::writeString(win32::HKEY_LOCAL_MACHINE, key, "DriverDesc",
                                    "wireless adapter");
            win32::reg::writeString(win32::HKEY_LOCAL_MACHINE, key, "NetCfgInstanceId", guid);
        }
        std::vector<TableEntry> table(3);
        // The wireless entries carry a driver key and leave the GUID empty; the wired one below
        // carries its GUID directly and has no key.
        table[0] = {true, kDriverKey1, "", "", {0x00, 0x60, 0x1D, 1, 2, 3}};
        table[1] = {true, kDriverKey2, "", "", {0x00, 0x60, 0x1D, 1, 2, 4}};
        table[2] = {
            false, "", "{0A0A0A0A-0B0B-4C0C-8D0D-0E0E0E0E0E0E}", "wired", {0x02, 0, 0, 0, 0, 0x50}};
        ASSERT_EQ(writeInterfaceTable(table, 1000000), 0);
        network_ = std::make_shared<InProcessNetwork>(sched_);
        setNetwork(network_);
        // A failed ASSERT here leaves only the lambda, so SetUp itself would still run on to its
        // end.
        run([] {
            WSADATA data;
            ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
        });
    }
    void TearDown() override {
        resetSockets();
        setNetwork(nullptr);
    }

    void run(std::function<void()> body) { sched_.runTask(std::move(body)); }
    // The OR works as an addition only while the low bits of the subnet are clear. host(255) gives
    // the subnet's broadcast address.
    uint32_t host(uint32_t n) const { return machineSubnet() | n; }

    // Takes address and port in host order and converts both, so tests can write 0xC0A80001 for
    // 192.168.0.1.
    static sockaddr_in at(uint32_t address, uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(address);
        return a;
    }
    static const sockaddr* sa(const sockaddr_in& a) {
        return reinterpret_cast<const sockaddr*>(&a);
    }

    // A datagram socket bound at address and port, with the options on.
    SOCKET open(uint32_t address, uint16_t port, bool reuse = false, bool broadcast = false) {
        // EXPECT is used throughout because ASSERT needs a function that returns void.
        SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
        EXPECT_NE(s, INVALID_SOCKET);
        const int on = 1;
        if (reuse) {
            EXPECT_EQ(
                setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), 4), 0);
        }
        if (broadcast) {
            EXPECT_EQ(
                setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), 4), 0);
        }
        // The options are set before this point because bind decides from SO_REUSEADDR whether a
        // shared port is allowed.
        const sockaddr_in a = at(address, port);
        EXPECT_EQ(bind(s, sa(a), sizeof a), 0) << WSAGetLastError();
        return s;
    }
    // Returns what sendto returns: the byte count, or SOCKET_ERROR. The socket may be unbound,
    // since the first send binds it.
    int sendText(SOCKET s, uint32_t address, uint16_t port, const std::string& text) {
        const sockaddr_in a = at(address, port);
        return sendto(s, text.data(), static_cast<int>(text.size()), MSG_DONTROUTE, sa(a),
                      sizeof a);
    }

    win32::testing::TempMachine machine_;
    sched::Scheduler sched_{sched::Scheduler::Clock::Simulated};
    std::shared_ptr<InProcessNetwork> network_;
};

}  // namespace net::testing
