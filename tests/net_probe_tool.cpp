// net-probe: a program of the machine that uses its network and services
// across processes, as the monitor and the modem would:
//
//   net-probe peer           binds the gateway's port 192, prints "bound",
//                            answers one datagram with "pong:" and its bytes
//   net-probe ask TEXT       sends TEXT to the gateway's port 192 and prints
//                            the answer and its sender (10 s at most)
//   net-probe service NAME stop|state
//                            stops the service, or prints its state
//
// Exit 0 when it did, 1 when not, 2 for bad arguments.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/net/interfaces.h"
#include "platform/net/winsock.h"
#include "platform/sched/scheduler.h"
#include "platform/win32/last_error.h"
#include "platform/win32/services.h"

namespace {

net::sockaddr_in gateway() {
    net::sockaddr_in a{};
    a.sin_family = net::AF_INET;
    a.sin_port = net::htons(192);
    a.sin_addr.s_addr = net::htonl(net::gatewayAddress());
    return a;
}

int peer() {
    net::SOCKET s = net::socket(net::AF_INET, net::SOCK_DGRAM, 0);
    const net::sockaddr_in at = gateway();
    if (net::bind(s, reinterpret_cast<const net::sockaddr*>(&at), sizeof at) != 0) {
        std::printf("bind failed %d\n", net::WSAGetLastError());
        return 1;
    }
    std::printf("bound\n");
    std::fflush(stdout);
    char buffer[512];
    net::sockaddr_in from{};
    int fromLength = sizeof from;
    const int n = net::recvfrom(s, buffer, sizeof buffer, 0,
                                reinterpret_cast<net::sockaddr*>(&from), &fromLength);
    if (n < 0) return 1;
    const std::string answer = "pong:" + std::string(buffer, size_t(n));
    net::sendto(s, answer.data(), int(answer.size()), net::MSG_DONTROUTE,
                reinterpret_cast<net::sockaddr*>(&from), fromLength);
    net::closesocket(s);
    return 0;
}

int ask(const std::string& text) {
    net::SOCKET s = net::socket(net::AF_INET, net::SOCK_DGRAM, 0);
    const net::sockaddr_in to = gateway();
    if (net::sendto(s, text.data(), int(text.size()), net::MSG_DONTROUTE,
                    reinterpret_cast<const net::sockaddr*>(&to), sizeof to) < 0) {
        std::printf("send failed %d\n", net::WSAGetLastError());
        return 1;
    }
    // Nothing may hang: the socket closes after 10 s and the read gives up.
    sched::Timer giveUp;
    giveUp.set(
        sched::seconds(10), [s] { net::closesocket(s); }, sched::Level::Passive);
    char buffer[512];
    net::sockaddr_in from{};
    int fromLength = sizeof from;
    const int n = net::recvfrom(s, buffer, sizeof buffer, 0,
                                reinterpret_cast<net::sockaddr*>(&from), &fromLength);
    giveUp.cancel();
    if (n < 0) {
        std::printf("no answer %d\n", net::WSAGetLastError());
        return 1;
    }
    std::printf("%s from %s:%u\n", std::string(buffer, size_t(n)).c_str(),
                net::inet_ntoa(from.sin_addr), unsigned(net::ntohs(from.sin_port)));
    net::closesocket(s);
    return 0;
}

int service(const std::string& name, const std::string& op) {
    win32::SC_HANDLE m =
        win32::OpenSCManager(nullptr, "ServicesActive", win32::SC_MANAGER_ALL_ACCESS);
    win32::SC_HANDLE s =
        m ? win32::OpenService(m, name.c_str(), win32::SERVICE_ALL_ACCESS) : nullptr;
    if (!s) {
        std::printf("open failed %u\n", unsigned(win32::GetLastError()));
        return 1;
    }
    win32::SERVICE_STATUS status{};
    if (op == "stop" && !win32::ControlService(s, win32::SERVICE_CONTROL_STOP, &status)) {
        std::printf("stop failed %u\n", unsigned(win32::GetLastError()));
        return 1;
    }
    if (op == "state") win32::QueryServiceStatus(s, &status);
    std::printf("state %u\n", unsigned(status.dwCurrentState));
    win32::CloseServiceHandle(s);
    win32::CloseServiceHandle(m);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    int code = 2;
    sched::Scheduler cpu(sched::Scheduler::Clock::Real);
    cpu.runTask([&] {
        net::WSADATA data;
        if (net::WSAStartup(net::MAKEWORD(1, 1), &data) != 0) {
            code = 1;
            return;
        }
        if (args.size() == 1 && args[0] == "peer") code = peer();
        if (args.size() == 2 && args[0] == "ask") code = ask(args[1]);
        if (args.size() == 3 && args[0] == "service") code = service(args[1], args[2]);
        net::WSACleanup();
    });
    std::fflush(stdout);
    return code;
}
