/*
 * Checks the datagram sockets against the in-process network: the error of each refused call,
 * broadcast and peer traffic, truncation, blocking, injected faults and read notices. Socket calls
 * run inside scheduler tasks, through the fixture's run or a direct spawn, because a blocking
 * receive and a delivery both depend on the scheduler. Sends go out through the fixture's helpers,
 * and receive turns what comes back into text, source and error code. Timing is exact because the
 * fixture's clock is simulated. The last two tests need no network and cover address conversion
 * alone.
 */
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/net/tests/net_fixture.h"
#include "platform/win32/last_error.h"

namespace net::testing {
namespace {

using Sockets = NetFixture;

// Address and port are in host order, ready to compare with host(n). The result is 0 on success
// and the socket error code otherwise.
struct Received {
    std::string text;
    uint32_t address;
    uint16_t port;
    int result;
};

// Takes one datagram, waiting for it if the socket is still blocking. On a non-blocking socket
// with nothing queued it returns empty text and WSAEWOULDBLOCK.
Received receive(SOCKET s, int room = 2048) {
    std::vector<char> buffer(static_cast<size_t>(room));
    sockaddr_in from{};
    int fromLength = sizeof from;
    const int n =
        recvfrom(s, buffer.data(), room, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    // A cut datagram returns SOCKET_ERROR although the buffer was filled, so the whole room counts
    // as received. With room 4 and "0123456789" waiting, kept is 4 and the text is "0123". Other
    // errors keep nothing.
    const int kept = n == SOCKET_ERROR ? (WSAGetLastError() == WSAEMSGSIZE ? room : 0) : n;
    return {std::string(buffer.data(), static_cast<size_t>(kept)), ntohl(from.sin_addr.s_addr),
            ntohs(from.sin_port), n == SOCKET_ERROR ? WSAGetLastError() : 0};
}

TEST_F(Sockets, EachRefusalHasItsOwnError) {
    // The call receives the fixture so that a captureless lambda can still use its open, host and
    // sendText.
    struct Case {
        const char* what;
        std::function<int(Sockets&)> call;
        int error;
    };
    const std::vector<Case> cases = {
        {"stream socket", [](Sockets&) { return int(socket(AF_INET, SOCK_STREAM, 0)); },
         WSAESOCKTNOSUPPORT},
        {"unknown option",
         [](Sockets&) {
             SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
             const int on = 1;
             return setsockopt(s, SOL_SOCKET, 0x0080, reinterpret_cast<const char*>(&on), 4);
         },
         WSAENOPROTOOPT},
        {"bind 192.168.0.1",
         [](Sockets& t) {
             SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
             // Port 0 cannot collide with another socket, so the address alone causes the refusal.
             const sockaddr_in a = at(0xC0A80001, 0);
             return bind(s, sa(a), sizeof a);
         },
         WSAEADDRNOTAVAIL},
        {"port taken",
         [](Sockets& t) {
             // This socket holds one address on port 5000 without SO_REUSEADDR. INADDR_ANY covers
             // that address too, so the second bind collides although the two addresses differ.
             t.open(t.host(100), 5000);
             SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
             const sockaddr_in a = at(INADDR_ANY, 5000);
             return bind(s, sa(a), sizeof a);
         },
         WSAEADDRINUSE},
        {"broadcast without SO_BROADCAST",
         [](Sockets& t) {
             return t.sendText(socket(AF_INET, SOCK_DGRAM, 0), 0xFFFFFFFF, 192, "x");
         },
         WSAEACCES},
        {"subnet broadcast without SO_BROADCAST",
         [](Sockets& t) {
             return t.sendText(socket(AF_INET, SOCK_DGRAM, 0), t.host(255), 192, "x");
         },
         WSAEACCES},
        {"to 192.168.0.1",
         [](Sockets& t) {
             return t.sendText(socket(AF_INET, SOCK_DGRAM, 0), 0xC0A80001, 192, "x");
         },
         WSAENETUNREACH},
        {"to 8.8.8.8",
         [](Sockets& t) { return t.sendText(socket(AF_INET, SOCK_DGRAM, 0), 0x08080808, 53, "x"); },
         WSAENETUNREACH},
        {"above 65507 bytes",
         [](Sockets& t) {
             // One byte above kMaxDatagram, which is 65507.
             const std::string big(65508, 'x');
             return t.sendText(socket(AF_INET, SOCK_DGRAM, 0), t.host(1), 192, big);
         },
         WSAEMSGSIZE},
        {"no lease",
         [](Sockets& t) {
             // The loop that runs the cases has no step that writes the leases back, so a case
             // that needs an adapter address belongs above this one.
             for (const auto& i : readInterfaces()) {
                 Lease l = i.lease;
                 l.address = 0;
                 writeLease(i.adapterName, l);
             }
             return t.sendText(socket(AF_INET, SOCK_DGRAM, 0), t.host(1), 192, "x");
         },
         WSAENETUNREACH},
        {"closed socket",
         [](Sockets&) {
             SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
             closesocket(s);
             // The second close is the call under test: the token stopped naming a socket with the
             // first.
             return closesocket(s);
         },
         WSAENOTSOCK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run([&] {
            // Clearing the error first keeps a code left by an earlier call from satisfying the
            // check below.
            win32::SetLastError(0);
            // INVALID_SOCKET converted to int is -1, the same as SOCKET_ERROR, so the case that
            // returns a socket fits the same check.
            EXPECT_EQ(c.call(*this), SOCKET_ERROR);
            EXPECT_EQ(WSAGetLastError(), c.error);
        });
        // Drops the sockets the case left open, such as the one on port 5000. It also undoes the
        // start-up, which is why WSAStartup follows for the next case.
        resetSockets();
        run([] {
            WSADATA d;
            WSAStartup(MAKEWORD(1, 1), &d);
        });
    }
    // Refused at the seam: none of them reached the network.
    EXPECT_TRUE(network_->sent().empty());
}

TEST_F(Sockets, NothingWorksBeforeStartupAndNamedFailuresFailByName) {
    // Undoes the WSAStartup made by the fixture, so the first call below meets an unstarted
    // library.
    resetSockets();
    run([&] {
        EXPECT_EQ(socket(AF_INET, SOCK_DGRAM, 0), INVALID_SOCKET);
        EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
        ASSERT_TRUE(failCall("WSAStartup"));
        WSADATA d;
        // WSAStartup returns its error code directly, not SOCKET_ERROR.
        EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), &d), WSASYSNOTREADY);
        clearFailures();
        ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &d), 0);
        EXPECT_EQ(d.wVersion, MAKEWORD(1, 1));
        for (const char* call : {"socket", "setsockopt", "bind", "sendto"}) {
            SCOPED_TRACE(call);
            // Created before the failure is set, so it is a working socket even in the round where
            // socket itself must fail.
            SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
            // 10099 is not among the codes winsock.h defines, so seeing it shows that the error
            // came from the injected failure.
            ASSERT_TRUE(failCall(call, 10099));
            const int on = 1;
            const sockaddr_in a = at(INADDR_ANY, 0);
            // Starting at 0 makes a name without a matching branch below fail the SOCKET_ERROR
            // check.
            int r = 0;
            if (std::string(call) == "socket") r = int(socket(AF_INET, SOCK_DGRAM, 0));
            if (std::string(call) == "setsockopt")
                r = setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), 4);
            if (std::string(call) == "bind") r = bind(s, sa(a), sizeof a);
            if (std::string(call) == "sendto") r = sendText(s, host(1), 192, "x");
            EXPECT_EQ(r, SOCKET_ERROR);
            EXPECT_EQ(WSAGetLastError(), 10099);
            // Must come before the next round, whose first step is a socket call that has to
            // succeed.
            clearFailures();
        }
        EXPECT_FALSE(failCall("recvfrom"));
    });
}

TEST_F(Sockets, BroadcastReachesEverySubnetEndpointOnThePortAndAnswersCarryTheirSources) {
    run([&] {
        // Three sockets share port 192, which needs the reuse option on all of them. Two hold one
        // address each and the third listens on any, so one broadcast must give each its own copy.
        SOCKET a = open(host(100), 192, true), b = open(host(101), 192, true),
               c = open(INADDR_ANY, 192, true);
        SOCKET other = open(INADDR_ANY, 193);
        SOCKET asker = open(INADDR_ANY, 0, false, true);
        sockaddr_in me{};
        int length = sizeof me;
        ASSERT_EQ(getsockname(asker, reinterpret_cast<sockaddr*>(&me), &length), 0);
        // The asker was bound to port 0, so the port picked for it has to be read back before it
        // can be compared.
        const uint16_t myPort = ntohs(me.sin_port);
        EXPECT_NE(myPort, 0);
        ASSERT_EQ(sendText(asker, 0xFFFFFFFF, 192, "who"), 3);
        std::set<uint32_t> answered;
        for (SOCKET s : {a, b, c}) {
            const Received r = receive(s);
            EXPECT_EQ(r.text, "who");
            // The sender's first leased interface.
            EXPECT_EQ(r.address, host(100));
            EXPECT_EQ(r.port, myPort);
            ASSERT_EQ(sendText(s, r.address, r.port, "me"), 2);
        }
        for (int i = 0; i < 3; ++i) {
            const Received r = receive(asker);
            EXPECT_EQ(r.text, "me");
            EXPECT_EQ(r.port, 192);
            answered.insert(r.address);
        }
        // Three answers give only two addresses: the socket bound to INADDR_ANY answers from
        // host(100), as the first one does, and the set merges them.
        EXPECT_EQ(answered, (std::set<uint32_t>{host(100), host(101)}));
        // This socket listens on port 193 and must have received nothing. Left blocking, the
        // receive below would wait for a datagram that never comes.
        EXPECT_EQ(WSAAsyncSelect(other, nullptr, 0, 0), 0);  // non-blocking now
        EXPECT_EQ(receive(other).result, WSAEWOULDBLOCK);
    });
}

TEST_F(Sockets, APeerAttachedAtTheGatewayAnswers) {
    ASSERT_EQ(network_->attachPeer({host(1), 192}, "modem",
                                   [](const Datagram& d, const InProcessNetwork::Reply& reply) {
                                       // The peer sends back the bytes it got with "!" added, so
                                       // "status" returns as "status!" and the answer cannot be
                                       // mistaken for the question.
                                       std::vector<uint8_t> answer = d.bytes;
                                       answer.push_back('!');
                                       reply(d.from, answer);
                                   }),
              0);
    run([&] {
        SOCKET s = open(INADDR_ANY, 0);
        ASSERT_EQ(sendText(s, host(1), 192, "status"), 6);
        const Received r = receive(s);
        EXPECT_EQ(r.text, "status!");
        EXPECT_EQ(r.address, host(1));
        EXPECT_EQ(r.port, 192);
    });
}

TEST_F(Sockets, ALargerDatagramGivesItsFirstBytesAndTheRestIsLost) {
    run([&] {
        SOCKET s = open(INADDR_ANY, 7000);
        // The socket sends to itself, and both datagrams are queued before the first receive.
        // Reading the first with room for 4 bytes loses its other 6, so the next receive must
        // start at "next" and not at "456789".
        ASSERT_EQ(sendText(s, host(100), 7000, "0123456789"), 10);
        ASSERT_EQ(sendText(s, host(100), 7000, "next"), 4);
        const Received cut = receive(s, 4);
        EXPECT_EQ(cut.result, WSAEMSGSIZE);
        EXPECT_EQ(cut.text, "0123");
        EXPECT_EQ(receive(s).text, "next");
    });
}

TEST_F(Sockets, ABlockingReceiveWaitsOnTheSchedulerAndDeliveryTakesAMillisecond) {
    sched::Nanos got = -1;
    SOCKET s = 0;
    // Bound in a task of its own that comes first, so both tasks spawned below find the socket
    // ready.
    run([&] { s = open(INADDR_ANY, 7001); });
    sched_.spawn([&] {
        EXPECT_EQ(receive(s).text, "late");
        got = sched_.now();
    });
    sched_.spawn([&] {
        // The receiver is already waiting during this sleep. 500 ms here and 1 ms for delivery
        // make the 501 ms expected at the end.
        sched::Scheduler::sleep(sched::ms(500));
        SOCKET t = socket(AF_INET, SOCK_DGRAM, 0);
        sendText(t, host(101), 7001, "late");
    });
    const sched::Nanos start = sched_.now();
    // The spawned tasks make their progress here, so the start time has to be read before this
    // call.
    sched_.run();
    EXPECT_EQ(got - start, sched::ms(501));
}

TEST_F(Sockets, NamedFaultsDropDelayAndDuplicate) {
    struct Case {
        const char* fault;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"drop", {"2", "3"}},
        {"delay", {"2", "3", "1"}},
        {"duplicate", {"1", "1", "2", "3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // The fault hits one datagram, the first one sent. Thus "drop" loses "1", "delay" moves it
        // behind "3", and "duplicate" delivers it twice.
        ASSERT_TRUE(network_->inject(c.fault, 1));
        run([&] {
            SOCKET s = open(INADDR_ANY, 7002);
            for (const char* t : {"1", "2", "3"}) sendText(s, host(100), 7002, t);
            // Non-blocking from here on, so the loop that drains the socket ends with
            // WSAEWOULDBLOCK instead of waiting for more.
            WSAAsyncSelect(s, nullptr, 0, 0);
            // Long enough on the simulated clock for the delayed datagram to arrive too.
            sched::Scheduler::sleep(sched::seconds(1));
            std::vector<std::string> got;
            for (Received r = receive(s); r.result == 0; r = receive(s)) got.push_back(r.text);
            EXPECT_EQ(got, c.expected);
            // Frees port 7002, which the next case binds again without SO_REUSEADDR.
            closesocket(s);
        });
    }
    EXPECT_FALSE(network_->inject("corrupt"));
}

struct Notice {
    win32::HWND window;
    win32::UINT message;
    uintptr_t wParam;
    intptr_t lParam;
};
// Kept outside the test because the recorder is a plain function and can capture nothing. The test
// clears it before use.
std::vector<Notice> notices;
bool recordNotice(win32::HWND w, win32::UINT m, uintptr_t wp, intptr_t lp) {
    notices.push_back({w, m, wp, lp});
    return true;
}

TEST_F(Sockets, ReadNoticesComeOncePerWaitingDatagramAndEndWithClose) {
    notices.clear();
    setWindowPoster(recordNotice);
    // An arbitrary handle value; the recorder only stores it.
    auto* window = reinterpret_cast<win32::HWND>(uintptr_t(0x1234));
    run([&] {
        SOCKET s = open(INADDR_ANY, 7003);
        ASSERT_EQ(WSAAsyncSelect(s, window, 0x0500, FD_READ), 0);
        for (const char* t : {"a", "b"}) sendText(s, host(100), 7003, t);
        sched::Scheduler::sleep(sched::ms(10));
        // Two datagrams wait but one notice is out: no second one is posted while the first is
        // pending.
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].wParam, s);
        EXPECT_EQ(notices[0].message, 0x0500u);
        EXPECT_EQ(uint32_t(notices[0].lParam), WSAMAKESELECTREPLY(FD_READ, 0));
        EXPECT_EQ(receive(s).text, "a");
        // Taking "a" leaves "b" waiting, so the receive itself posts the next notice and no sleep
        // is needed before this check. Taking "b" empties the queue and posts nothing.
        EXPECT_EQ(notices.size(), 2u);  // one still waits
        EXPECT_EQ(receive(s).text, "b");
        EXPECT_EQ(notices.size(), 2u);
        sendText(s, host(100), 7003, "c");
        // Closed before the 1 ms delivery is over, so "c" must cause no notice. The sleep after it
        // gives a late one time to show up.
        closesocket(s);
        sched::Scheduler::sleep(sched::ms(10));
        EXPECT_EQ(notices.size(), 2u);
    });
    // Runs even when an ASSERT above fails, because that leaves only the lambda.
    setWindowPoster(nullptr);
}

TEST(ByteOrder, AddressesAndPortsConvert) {
    // The expected value is the byte swap that a little-endian host makes.
    EXPECT_EQ(htons(0x1234), 0x3412);
    EXPECT_EQ(ntohl(htonl(0x7F010203)), 0x7F010203u);
    EXPECT_EQ(inet_addr("192.168.0.1"), htonl(0xC0A80001));
    // Covers no text, too few and too many parts, a part above 255, letters and an empty part.
    for (const char* bad : {"", "1.2.3", "1.2.3.256", "1.2.3.4.5", "a.b.c.d", "1..2.3"})
        EXPECT_EQ(inet_addr(bad), INADDR_NONE) << bad;
    EXPECT_STREQ(inet_ntoa({htonl(0x08080404)}), "8.8.4.4");
}

TEST(ByteOrder, AnAddressTextIsTheCallingTasksOwn) {
    sched::Scheduler s;
    std::string seen[2];
    for (int i = 0; i < 2; ++i)
        s.spawn([&seen, i] {
            // Both tasks take their pointer, then sleep, and read the text only afterwards. With
            // one buffer for both, the later call would overwrite the earlier text and the two
            // results would be equal.
            const char* text = inet_ntoa({htonl(i ? 0xFFFFFFFFu : 0x0A000001u)});
            sched::Scheduler::sleep(sched::ms(1));
            seen[i] = text;
        });
    s.run();
    EXPECT_EQ(seen[0], "10.0.0.1");
    EXPECT_EQ(seen[1], "255.255.255.255");
}

}  // namespace
}  // namespace net::testing
