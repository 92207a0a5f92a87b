// The machine's network and services across processes: a peer process at
// the gateway's port 192 answers another's datagram over loopback, and a
// service stopped by one process reads stopped in another; a peer attached
// on loopback, as the host attaches the modem, answers a process.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/net/interfaces.h"
#include "platform/net/peer.h"
#include "platform/sched/scheduler.h"
#include "platform/win32/machine_env.h"
#include "tests/cross_machine.h"

namespace {

const std::string kBin = TARNET_TEST_BIN_DIR;
const std::string kProbe = NET_PROBE_PATH;

TEST(NetProcesses, APeerAtTheGatewayAnswersAnotherProcessOverLoopback) {
    crosstest::CrossMachine m(win32::Edition::WinXP, kBin);
    crosstest::RunningProgram peer(kProbe, {"peer"}, m.env);
    ASSERT_TRUE(peer.waitFor("bound\n")) << peer.output();
    const auto show = m.tool({"show"});
    EXPECT_NE(show.output.find(":192"), std::string::npos) << show.output;
    const auto asked = m.program(kProbe, {"ask", "ping"});
    EXPECT_EQ(asked.exit, 0) << asked.output;
    win32::MachineEnv::use(m.root / "machine");
    const std::string subnet = net::dotted(net::machineSubnet());
    const std::string gateway = subnet.substr(0, subnet.size() - 1) + "1";
    EXPECT_EQ(asked.output, "pong:ping from " + gateway + ":192\n");
    EXPECT_EQ(peer.finish().exit, 0);
}

TEST(NetProcesses, APeerAttachedOnLoopbackAnswersAProcess) {
    crosstest::CrossMachine m(win32::Edition::WinXP, kBin);
    win32::MachineEnv::use(m.root / "machine");
    sched::Scheduler cpu(sched::Scheduler::Clock::Real);
    std::unique_ptr<net::Peer> modem;
    cpu.runTask([&] {
        modem = net::Peer::attach(
            net::currentNetwork(), {net::gatewayAddress(), 192},
            [](const net::Datagram& d, const net::Peer::Reply& reply) {
                std::vector<uint8_t> answer{'m', 'o', 'd', 'e', 'm', ':'};
                answer.insert(answer.end(), d.bytes.begin(), d.bytes.end());
                reply(d.from, answer);
            },
            cpu);
    });
    ASSERT_TRUE(modem);
    crosstest::ProgramRun asked;
    std::atomic<bool> done{false};
    std::thread asker([&] {
        asked = m.program(kProbe, {"ask", "status"});
        done = true;
        cpu.post([] {});  // wakes the scheduler to see it
    });
    cpu.runUntil([&] { return done.load(); }, sched::seconds(30));
    asker.join();
    cpu.runTask([&] { modem.reset(); });
    EXPECT_EQ(asked.exit, 0) << asked.output;
    EXPECT_EQ(asked.output.substr(0, 13), "modem:status ") << asked.output;
}

TEST(NetProcesses, IpconfigAsAProcessAsksTheStartedHostAboutItsAdapter) {
    crosstest::CrossMachine m(win32::Edition::WinXP, kBin);
    const std::string ipconfig = kBin + "/ipconfig.exe";
    // No host: the adapter is not started, and IP Helper says so.
    const auto before = m.program(ipconfig, {"/release"});
    EXPECT_EQ(before.exit, 1) << before.output;
    EXPECT_NE(before.output.find("failed: error 2"), std::string::npos) << before.output;
    ASSERT_EQ(m.tool({"start"}).exit, 0);
    const auto released = m.program(ipconfig, {"/release"});
    EXPECT_EQ(released.exit, 0) << released.output;
    EXPECT_NE(released.output.find("address 0.0.0.0"), std::string::npos) << released.output;
}

// The link comes up a moment after the host starts: the renewal is tried
// until the adapter has joined, as a user would try again.
crosstest::ProgramRun renewOnceJoined(const crosstest::CrossMachine& m, const std::string& ipconfig,
                                      const char* command) {
    crosstest::ProgramRun run;
    for (int i = 0; i < 500; ++i) {
        run = m.program(ipconfig, {command});
        if (run.exit == 0 || run.output.find("error 121") == std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return run;
}

// 98 and ME reach their started adapter as 2000 and XP do; NT 4 has no
// driver for it, so its adapter is never started there.
TEST(NetProcesses, IpconfigRenewsOnEveryEditionThatStartsTheAdapter) {
    struct Case {
        win32::Edition edition;
        const char* command;
        int exit;
        const char* says;
    };
    // Each edition on a machine of its own, side by side: the time is the
    // hosts' and the DHCP exchanges', which need not wait for each other.
    const auto renewOn = [](const Case& c) {
        crosstest::CrossMachine m(c.edition, kBin);
        SCOPED_TRACE(m.root.string());
        const std::string ipconfig = kBin + "/ipconfig.exe";
        ASSERT_EQ(m.tool({"start"}).exit, 0);
        const crosstest::ProgramRun renewed = renewOnceJoined(m, ipconfig, c.command);
        EXPECT_EQ(renewed.exit, c.exit) << renewed.output;
        EXPECT_NE(renewed.output.find(c.says), std::string::npos) << renewed.output;
    };
    std::vector<std::thread> editions;
    for (const Case& c : {Case{win32::Edition::Win98, "/renew_all", 0, "address 127."},
                          Case{win32::Edition::WinME, "/renew_all", 0, "address 127."},
                          Case{win32::Edition::WinXP, "/renew", 0, "address 127."},
                          Case{win32::Edition::NT4, "/renew", 1, "failed: error 2"}})
        editions.emplace_back(renewOn, c);
    for (auto& t : editions) t.join();
}

TEST(NetProcesses, AServiceStoppedByOneProcessReadsStoppedInAnother) {
    crosstest::CrossMachine m(win32::Edition::WinXP, kBin);
    ASSERT_EQ(m.tool({"start"}).exit, 0);
    EXPECT_EQ(m.program(kProbe, {"service", "WZCSVC", "state"}).output, "state 4\n");
    const auto stopped = m.program(kProbe, {"service", "wzcsvc", "stop"});
    EXPECT_EQ(stopped.output, "state 3\n");
    // Stop pending until the service has stopped, which another process sees.
    std::string state;
    for (int i = 0; i < 250 && state != "state 1\n"; ++i) {
        if (i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        state = m.program(kProbe, {"service", "WZCSVC", "state"}).output;
        if (state != "state 1\n") {
            EXPECT_EQ(state, "state 3\n");
        }
    }
    EXPECT_EQ(state, "state 1\n");
    const auto started = m.tool({"service", "WZCSVC", "start"});
    EXPECT_EQ(started.exit, 0) << started.output;
    EXPECT_EQ(started.output, "WZCSVC: starting\n");
    EXPECT_EQ(m.tool({"service", "WZCSVC", "start"}).exit, 1);
}

}  // namespace
