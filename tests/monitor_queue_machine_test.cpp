// The monitor's link test and access-point names on a whole machine: the
// real driver, the simulated RQ630 in the default air, SMKIV's core on the
// simulated clock with its name lookup and queue reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "machine/host/test_machine.h"
#include "monitor/app.h"
#include "monitor/session.h"
#include "monitor/tests/inert_areas.h"
#include "monitor/tests/machine_file.h"
#include "monitor/tests/program_folder.h"
#include "monitor/tray/tray_dlg.h"
#include "platform/ui/desktop.h"
#include "platform/ui/user32.h"
#include "platform/win32/crt_file.h"
#include "testing/simulated_adapter.h"

namespace {

using sched::ms;
using sched::seconds;

const std::string kApinfo = "C:\\Program Files\\Tarnet\\apinfo.txt";

// A test makes the object, calls start(), then advances the simulated clock with m.runFor(). The
// monitor runs as a task of the same scheduler, so it makes progress only while the test runs the
// machine. Its task holds this object's address, which is why the object must stay in place until
// that task has ended.
class QueueOnMachine : private monitor::testing::BinFolder {
  public:
    explicit QueueOnMachine(sim::air::Scenario s) : m(options(std::move(s))) {}
    // The monitor must be gone before its seam and parts are.
    ~QueueOnMachine() {
        // Shutting the desktop down is what ends the monitor's task. The loop then gives it up to
        // 100 steps of 10 ms, one simulated second, to leave RunStatusMonitor. If start() was
        // never called, running is false and the loop does nothing.
        desk.shutdown();
        for (int i = 0; i < 100 && running; ++i) m.runFor(ms(10));
        EXPECT_FALSE(running);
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
        // The task is only queued here, so start() returns before the monitor exists. A test has
        // to run the machine before it uses mon().
        m.scheduler().spawn(
            [this] {
                running = true;
                monitor::RunStatusMonitor({monitor::testing::kProgram, monitor::testing::kProgram},
                                          *seam, parts, *services);
                running = false;
            },
            {"ui"});
    }
    // Ends the running monitor as its menu's "Be&enden" does; it saves its files.
    void quit() {
        win32::PostMessage(mon().mainWindow, win32::WM_COMMAND, monitor::cmd::Quit, 0);
        m.runFor(ms(100));
    }
    // Dereferences a pointer that is null until RunStatusMonitor has made its monitor, so the
    // clock must have run since start().
    monitor::Monitor& mon() { return *parts.monitor(); }
    // The monitor's own diagnose, read until its result came.
    void diagnose() {
        // Starts the diagnosis, then polls at most 20 times 50 ms, one simulated second. If Done
        // never comes it still returns quietly, so the caller has to check diagnoseText().
        inSession([&] { test().SetTestState(monitor::Diagnosing); });
        for (int i = 0; i < 20 && test().GetTestState() != monitor::Done; ++i) {
            m.runFor(ms(50));
            inSession([&] { test().ReadMessageQueue(); });
        }
    }
    monitor::LinkTest& test() { return parts.linkTest(); }
    // Runs body inside an open session of the monitor's own.
    void inSession(std::function<void()> body) {
        // The session is opened and closed within one run of the machine. Callers advance the
        // clock between two calls, never inside body, so the monitor's own task finds the session
        // closed while time passes.
        m.run([&] {
            monitor::OpenSession(mon());
            body();
            monitor::CloseSession(mon());
        });
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // services, parts and seam go while the desktop and the machine still exist.
    machine::TestMachine m;
    ui::Desktop desk;
    // True only while the task is inside RunStatusMonitor; the destructor waits on it.
    bool running = false;
    std::unique_ptr<monitor::RequestSeam> seam = monitor::makeLibrarySeam();
    monitor::testing::CoreAreas parts;
    std::unique_ptr<monitor::StartServices> services = monitor::makeProcessStartServices();
};

TEST(QueueOnMachine, AccessPointNamesItselfAndTheCacheKeepsIt) {
    QueueOnMachine t(sim::air::defaultScenario());
    t.start();
    sched::Nanos linked = 0;
    // Polls every 500 ms for at most 10 s. The monitor pointer is tested first because it is null
    // until the task has run, and linked stays 0 if port status 4 is never seen.
    for (int i = 0; i < 20 && !linked; ++i) {
        t.m.runFor(ms(500));
        if (t.parts.monitor() && t.mon().card.portStatus == 4) linked = t.m.scheduler().now();
    }
    ASSERT_NE(linked, 0);
    // The link comes before the name: the lookup needs some more time for its question and the
    // answer.
    t.m.runFor(seconds(3));
    EXPECT_EQ(t.mon().card.apName, "Tarnet-AP-1");
    EXPECT_TRUE(t.mon().stations.accessPoint().answers);
    EXPECT_TRUE(t.mon().stations.accessPoint().nameReceived);
    t.m.run([&] { t.parts.stations().SaveCache(); });
    const std::string file = monitor::testing::machineFile(kApinfo, "r");
    // The file is a 14-byte version line followed by one 61-byte record, 75 bytes in all. A second
    // cached access point would make it longer and fail here.
    ASSERT_EQ(file.size(), 14u + 61u);
    EXPECT_EQ(file.substr(0, 14), "version_01.01\n");
    monitor::ApInfoRecord r;
    // The record starts at offset 14, which need not suit its alignment, so the bytes are copied
    // out instead of being read through a cast pointer.
    std::memcpy(&r, file.data() + 14, sizeof r);
    EXPECT_STREQ(r.name.data(), "Tarnet-AP-1");
    EXPECT_EQ(r.answer, 1);
    EXPECT_EQ(r.known, 1);
    EXPECT_GT(r.time, 0);

    // The probe brings the access point's station list.
    t.inSession([&] {
        // The station must be chosen before the probe is sent. The answer needs simulated time to
        // arrive, so it is read in a second session 100 ms later.
        t.test().setCurrentStation(0);
        t.test().SendProbeFrame();
    });
    t.m.runFor(ms(100));
    t.inSession([&] { t.test().ReadMessageQueue(); });
    EXPECT_EQ(t.parts.names().Lookup({0x02, 0x54, 0x4E, 0xAA, 0x00, 0x02}, "?"), "*Tarnet-AP-2");
}

TEST(QueueOnMachine, ASecondRunShowsTheCachedNameBeforeAnyAnswer) {
    QueueOnMachine t(sim::air::defaultScenario());
    t.start();
    // Long enough to link and learn the name. The monitor is then quit properly, since its files
    // are saved on that path and the second run depends on them.
    t.m.runFor(seconds(8));
    ASSERT_EQ(t.mon().card.apName, "Tarnet-AP-1");
    t.quit();
    ASSERT_FALSE(monitor::testing::machineFile(kApinfo).empty());

    // Fresh parts and a fresh seam, so a name shown early cannot come from the first run's memory;
    // the machine with its files, and the start services, are shared.
    monitor::testing::CoreAreas second;
    std::unique_ptr<monitor::RequestSeam> seam = monitor::makeLibrarySeam();
    bool ended = false;
    t.m.scheduler().spawn(
        [&] {
            monitor::RunStatusMonitor({monitor::testing::kProgram, monitor::testing::kProgram},
                                      *seam, second, *t.services);
            ended = true;
        },
        {"ui"});
    // The first name it shows is the cached one, while no answer has come yet.
    std::string first;
    // Starts as true so that the last check fails if the loop never saw a name. Name and flag are
    // taken in the same step, before the clock moves on.
    bool answered = true;
    for (int i = 0; i < 100 && first.empty(); ++i) {
        t.m.runFor(ms(100));
        if (second.monitor() && !second.monitor()->card.apName.empty()) {
            first = second.monitor()->card.apName;
            answered = second.monitor()->stations.accessPoint().nameReceived;
        }
    }
    EXPECT_EQ(first, "Tarnet-AP-1");
    EXPECT_FALSE(answered);
    // quit() would post to the first monitor's window, so the message is sent by hand. The task
    // refers to this test's locals and must have ended before they go.
    win32::PostMessage(second.monitor()->mainWindow, win32::WM_COMMAND, monitor::cmd::Quit, 0);
    t.m.runFor(ms(100));
    EXPECT_TRUE(ended);
}

TEST(QueueOnMachine, FortyTestFramesAreAllAnswered) {
    QueueOnMachine t(sim::air::defaultScenario());
    t.start();
    t.m.runFor(seconds(6));
    ASSERT_EQ(t.mon().card.portStatus, 4);
    t.m.run([&] { t.test().SetTestState(monitor::TestRunning); });
    // One frame at a time: send, wait 250 ms for the answer, read it. Forty rounds take 10
    // simulated seconds.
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

TEST(QueueOnMachine, FramesToAnAccessPointGoneOutOfRangeCountAsLost) {
    sim::air::Scenario s = sim::air::defaultScenario();
    // With 6 s of running and 8 frames of 250 ms, the first batch ends at 8 s, one second before
    // this event. The second batch of 16 runs from 8 s to 12 s, so about 12 of its frames find
    // nobody.
    s.timeline.push_back({seconds(9), "Tarnet-AP-1", sim::air::Event::Kind::OutOfRange, 0});
    QueueOnMachine t(s);
    t.start();
    t.m.runFor(seconds(6));
    ASSERT_EQ(t.mon().card.portStatus, 4);
    t.m.run([&] { t.test().SetTestState(monitor::TestRunning); });
    auto send = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            t.inSession([&] { t.test().SendTestFrame(); });
            t.m.runFor(ms(250));
            t.inSession([&] { t.test().ReadMessageQueue(); });
        }
    };
    send(8);  // until 8 s: in range
    // A reference, so the later checks see the counters move on; lostInRange below is a copy and
    // keeps the count from before the event.
    const monitor::LinkTestStation& station = t.test().station(0);
    EXPECT_EQ(station.received, station.sent);
    const uint32_t lostInRange = station.lost;
    send(16);  // from 9 s on nothing answers
    EXPECT_LT(station.received, station.sent);
    // Asks for more than 4 further losses, well below the dozen or so frames sent out of range, so
    // that frames not yet counted as lost don't matter.
    EXPECT_GT(station.lost, lostInRange + 4);
}

TEST(QueueOnMachine, TheAdaptersSelfTestFaultNamesTheFirmwareIntegrity) {
    QueueOnMachine t(sim::air::defaultScenario());
    t.start();
    // The two values come back in the text as four hex digits each, result before detail:
    // 0203:0010.
    t.m.faults().selfTestResult = 0x0203;
    t.m.faults().selfTestDetail = 0x0010;
    t.m.runFor(seconds(6));
    ASSERT_EQ(t.mon().card.portStatus, 4);
    t.diagnose();
    EXPECT_EQ(t.test().diagnoseText(), "Fehler bei Diagnose: FW-Integrit\xE4t (0203:0010)");
}

TEST(QueueOnMachine, AnAccessPointThatNeverAnswersGivesUpWithTheNote) {
    sim::air::Scenario s = sim::air::defaultScenario();
    // The access point stays in the air and only its answers are lost, so the link holds while the
    // name lookup runs out of tries.
    s.accessPoints[0].replyLoss = 1;
    QueueOnMachine t(s);
    t.start();
    t.m.runFor(seconds(220));
    EXPECT_EQ(t.mon().stations.accessPoint().note,
              "Die Funkverbindung ist in Ordnung, jedoch kann der AP-Name nicht ermittelt werden.");
    EXPECT_EQ(t.test().lookupStep, 0);
}

TEST(QueueOnMachine, OwnDiagnoseEndsWithoutErrorsAndTheLinkComesBack) {
    QueueOnMachine t(sim::air::defaultScenario());
    t.start();
    t.m.runFor(seconds(6));
    ASSERT_EQ(t.mon().card.portStatus, 4);
    t.diagnose();
    EXPECT_EQ(t.test().diagnoseText(), "Keine Fehler bei Diagnose");
    // The link is checked only after a pause, because the diagnosis may interrupt it and the
    // adapter then has to join again.
    t.m.runFor(seconds(4));
    EXPECT_EQ(t.mon().card.portStatus, 4);
}

}  // namespace
