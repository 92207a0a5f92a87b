// The monitor's modem socket on the real clock, over the machine's loopback
// network, against the simulated HB-4100: in a thread of its own beside
// the test, and as a started machine's host serves it from its scenario.
// Discovery finds it, a connect dials it up and a disconnect hangs it up.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <thread>

#include "monitor/modem/modem_socket.h"
#include "platform/net/interfaces.h"
#include "platform/net/network.h"
#include "platform/net/winsock.h"
#include "platform/sched/scheduler.h"
#include "platform/ui/desktop.h"
#include "platform/ui/user32.h"
#include "platform/win32/machine_env.h"
#include "testing/simulated_modem.h"
#include "tests/cross_machine.h"

namespace {

using sched::ms;
using sched::seconds;

// The socket on a user-interface task of a real-clock CPU, its notices
// pumped by that task's message loop.
class MonitorSide {
  public:
    // Waits up to five seconds for the task to set socket. If WSAStartup fails the task returns
    // early, socket stays null and created stays false, so dialAndHangUp stops at its first check
    // and prints -1.
    MonitorSide() {
        cpu.spawn(
            [this] {
                net::WSADATA data;
                if (net::WSAStartup(net::MAKEWORD(1, 1), &data) != 0) return;
                auto s = std::make_unique<monitor::modem::CModemSocket>("C:\\scanlist.txt",
                                                                        [] { return 1; });
                // The result is stored before socket is set, because the constructor's wait ends
                // as soon as socket is not null and the test then reads created.
                created = s->Create();
                socket = std::move(s);
                win32::MSG msg;
                while (win32::GetMessage(&msg, nullptr, 0, 0)) win32::DispatchMessage(&msg);
                // Reached when GetMessage returns zero. The socket goes on the task that made it
                // and before WSACleanup, which ends the use of Winsock.
                socket.reset();
                net::WSACleanup();
            },
            {"ui"});
        cpu.runUntil([this] { return socket != nullptr; }, seconds(5));
    }
    // The short run after shutdown lets the task leave its message loop and release the socket
    // while cpu and desk still exist.
    ~MonitorSide() {
        desk.shutdown();
        cpu.runFor(ms(50));
    }

    // Discovery, then the dial-up and the hang-up, as the monitor asks.
    void dialAndHangUp() {
        // An ASSERT here leaves this method only; the calling test goes on to its own checks.
        ASSERT_TRUE(created) << (socket ? socket->socketError : -1);
        cpu.runTask([&] { socket->Discover("HB-Gateway"); });
        EXPECT_TRUE(cpu.runUntil([&] { return socket->nameFound == 1; }, seconds(10)));
        ASSERT_EQ(socket->list.count(), 1u);
        EXPECT_EQ(socket->list.entry(0).address(), net::gatewayAddress());
        EXPECT_EQ(socket->FindModemKind("HB-Gateway"), 1);
        // The requests take no address, so the one discovery found is set by hand before the first
        // of them.
        socket->currentModemAddress = socket->list.entry(0).address();
        cpu.runTask([&] { socket->RequestConnect(-1, nullptr); });
        EXPECT_EQ(socket->socketError, 0);
        EXPECT_TRUE(reach(4));
        EXPECT_EQ(socket->modemSpeed, 9600);
        cpu.runTask([&] { socket->RequestDisconnect(-1); });
        EXPECT_TRUE(reach(1));
    }

    sched::Scheduler cpu{sched::Scheduler::Clock::Real};
    ui::Desktop desk;
    std::unique_ptr<monitor::modem::CModemSocket> socket;
    bool created = false;

  private:
    // Status requests until the modem reports that state.
    bool reach(int state) {
        // Gives up after 100 rounds of 50 ms, about five seconds. The answer comes in after the
        // request has returned, hence the run before each look. Dialling and connecting at 200 ms
        // each should take some eight rounds.
        for (int i = 0; i < 100; ++i) {
            cpu.runTask([&] { socket->RequestStatus(-1); });
            cpu.runFor(ms(50));
            if (socket->modemState == state) return true;
        }
        return false;
    }
};

TEST(ModemOnLoopback, TheSocketDialsTheModemRunningInItsOwnThread) {
    crosstest::CrossMachine m(win32::Edition::WinXP, TARNET_TEST_BIN_DIR);
    win32::MachineEnv::use(m.root / "machine");

    sched::Scheduler modemCpu(sched::Scheduler::Clock::Real);
    sim::air::ModemSetup setup;
    setup.name = "HB-Gateway";
    setup.dialTime = setup.connectTime = setup.hangupTime = ms(200);
    auto modem = std::make_unique<sim::hb4100::Hb4100>(setup, net::gatewayAddress(),
                                                       [&] { return modemCpu.now(); });
    // Starts at -1 so that an attach that never ran fails the check as well.
    int attached = -1;
    modemCpu.runTask([&] { attached = modem->attach(net::currentNetwork(), modemCpu); });
    ASSERT_EQ(attached, 0);
    std::atomic<bool> done{false};
    std::thread modemThread([&] { modemCpu.runUntil([&] { return done.load(); }, seconds(60)); });
    {
        // The inner block destroys the monitor's side while the modem's thread is still serving.
        MonitorSide monitor;
        monitor.dialAndHangUp();
    }
    done = true;
    // The empty task gives the modem's scheduler a reason to look at done again, so it has to
    // follow the store.
    modemCpu.post([] {});
    modemThread.join();
    // Only after the join may this thread drive modemCpu and read the modem's counters without
    // racing the other thread.
    modemCpu.runTask([&] { modem->detach(); });
    EXPECT_EQ(modem->violations().total(), 0u);
    EXPECT_EQ(modem->counts().connects, 1u);
    EXPECT_EQ(modem->counts().disconnects, 1u);
    EXPECT_GE(modem->counts().discoveries, 1u);
}

TEST(ModemOnLoopback, AStartedMachineServesTheModemOfItsScenario) {
    crosstest::CrossMachine m(win32::Edition::WinXP, TARNET_TEST_BIN_DIR);
    {
        // The block closes the stream, so the section is on disk before the tool reads the
        // scenario.
        std::ofstream scenario(m.root / "machine" / "radio.scenario", std::ios::app);
        scenario << "\n[modem]\nname = HB-Gateway\ndial-time = 200ms\nconnect-time = 200ms\n"
                    "hangup-time = 200ms\n";
    }
    const auto shown = m.tool({"show"});
    EXPECT_NE(shown.output.find("HB-Gateway (HB-4100) at host .1, port 192"), std::string::npos)
        << shown.output;
    const auto started = m.tool({"start"});
    ASSERT_EQ(started.exit, 0) << started.output;
    EXPECT_NE(started.output.find("modem HB-Gateway: answering at "), std::string::npos)
        << started.output;
    win32::MachineEnv::use(m.root / "machine");
    // Declared after m and so destroyed before it, while the started machine still exists.
    MonitorSide monitor;
    monitor.dialAndHangUp();
}

}  // namespace
