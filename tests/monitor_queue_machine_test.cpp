// The monitor's link test and access-point names on a whole machine: the
// real driver, the simulated RQ630 in the default air, SMKIV's core on the
// simulated clock with its name lookup and queue reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "machine/host/test_machine.h"
#include "monitor/app.h"
#include "monitor/monitor_parts.h"
#include "monitor/session.h"
#include "monitor/tests/machine_file.h"
#include "monitor/tests/program_folder.h"
#include "platform/ui/desktop.h"
#include "platform/win32/crt_file.h"
#include "sim/air/scenario.h"

namespace {

using sched::ms;
using sched::seconds;

const std::string kApinfo = "C:\\Program Files\\Tarnet\\apinfo.txt";

class QueueOnMachine : private monitor::testing::BinFolder {
  public:
    explicit QueueOnMachine(sim::air::Scenario s) : m(options(std::move(s))) {}
    ~QueueOnMachine() {
        desk.shutdown();
        m.runFor(ms(10));
    }
    static machine::TestMachineOptions options(sim::air::Scenario s) {
        machine::TestMachineOptions o;
        o.edition = win32::Edition::WinXP;
        o.adapters = 1;
        o.scenario = std::move(s);
        return o;
    }
    void start() {
        const machine::HostReport report = m.start();
        ASSERT_TRUE(report.ok) << report.text();
        m.scheduler().spawn(
            [this] {
                monitor::RunStatusMonitor({monitor::testing::kProgram, monitor::testing::kProgram},
                                          *seam, parts, *services);
            },
            {"ui"});
    }
    monitor::Monitor& mon() { return *parts.monitor(); }
    monitor::LinkTest& test() { return parts.linkTest(); }
    // Runs body inside an open session of the monitor's own.
    void inSession(std::function<void()> body) {
        m.run([&] {
            monitor::OpenSession(mon());
            body();
            monitor::CloseSession(mon());
        });
    }

    machine::TestMachine m;
    ui::Desktop desk;
    std::unique_ptr<monitor::RequestSeam> seam = monitor::makeLibrarySeam();
    monitor::MonitorParts parts;
    std::unique_ptr<monitor::StartServices> services = monitor::makeProcessStartServices();
};

TEST(QueueOnMachine, AccessPointNamesItselfAndTheCacheKeepsIt) {
    QueueOnMachine t(sim::air::defaultScenario());
    t.start();
    sched::Nanos linked = 0;
    for (int i = 0; i < 20 && !linked; ++i) {
        t.m.runFor(ms(500));
        if (t.parts.monitor() && t.mon().card.portStatus == 4) linked = t.m.scheduler().now();
    }
    ASSERT_NE(linked, 0);
    t.m.runFor(seconds(3));
    EXPECT_EQ(t.mon().card.apName, "Tarnet-AP-1");
    EXPECT_TRUE(t.mon().apAnswers);
    EXPECT_TRUE(t.mon().apNameReceived);
    t.m.run([&] { t.parts.SaveCache(); });
    const std::string file = monitor::testing::machineFile(kApinfo, "r");
    ASSERT_EQ(file.size(), 14u + 61u);
    EXPECT_EQ(file.substr(0, 14), "version_01.01\n");
    monitor::ApInfoRecord r;
    std::memcpy(&r, file.data() + 14, sizeof r);
    EXPECT_STREQ(r.name.data(), "Tarnet-AP-1");
    EXPECT_EQ(r.answer, 1);
    EXPECT_EQ(r.known, 1);
    EXPECT_GT(r.time, 0);

    // The probe brings the access point's station list.
    t.inSession([&] {
        t.test().setCurrentStation(0);
        t.test().SendProbeFrame();
    });
    t.m.runFor(ms(100));
    t.inSession([&] { t.test().ReadMessageQueue(); });
    EXPECT_EQ(t.parts.names().Lookup({0x02, 0x54, 0x4E, 0xAA, 0x00, 0x02}, "?"), "*Tarnet-AP-2");
}

TEST(QueueOnMachine, FortyTestFramesAreAllAnswered) {
    QueueOnMachine t(sim::air::defaultScenario());
    t.start();
    t.m.runFor(seconds(6));
    ASSERT_EQ(t.mon().card.portStatus, 4);
    t.m.run([&] { t.test().SetTestState(monitor::TestRunning); });
    for (int i = 0; i < 40; ++i) {
        t.inSession([&] { t.test().SendTestFrame(); });
        t.m.runFor(ms(250));
        t.inSession([&] { t.test().ReadMessageQueue(); });
    }
    const monitor::LinkTestStation& s = t.test().station(0);
    EXPECT_EQ(s.sent, 40u);
    EXPECT_EQ(s.received, 40u);
    EXPECT_EQ(s.lost, 0u);
    EXPECT_EQ(s.localClass, 1);
    EXPECT_EQ(s.remoteClass, 1);
}

TEST(QueueOnMachine, AnAccessPointThatNeverAnswersGivesUpWithTheNote) {
    sim::air::Scenario s = sim::air::defaultScenario();
    s.accessPoints[0].replyLoss = 1;
    QueueOnMachine t(s);
    t.start();
    t.m.runFor(seconds(220));
    EXPECT_EQ(t.mon().apNote,
              "Die Funkverbindung ist in Ordnung, jedoch kann der AP-Name nicht ermittelt werden.");
    EXPECT_EQ(t.test().lookupStep, 0);
}

TEST(QueueOnMachine, OwnDiagnoseEndsWithoutErrorsAndTheLinkComesBack) {
    QueueOnMachine t(sim::air::defaultScenario());
    t.start();
    t.m.runFor(seconds(6));
    ASSERT_EQ(t.mon().card.portStatus, 4);
    t.inSession([&] { t.test().SetTestState(monitor::Diagnosing); });
    for (int i = 0; i < 20 && t.test().GetTestState() != monitor::Done; ++i) {
        t.m.runFor(ms(50));
        t.inSession([&] { t.test().ReadMessageQueue(); });
    }
    EXPECT_EQ(t.test().diagnoseText(), "Keine Fehler bei Diagnose");
    t.m.runFor(seconds(4));
    EXPECT_EQ(t.mon().card.portStatus, 4);
}

}  // namespace
