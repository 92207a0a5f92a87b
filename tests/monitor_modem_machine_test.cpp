// The gateway modem on a whole XP machine: the real driver, the simulated
// RQ630 whose access point is named as the simulated HB-4100 beside it,
// and SMKIV on the simulated clock with its modem control. The user
// connects and disconnects from the tray menu and watches the second icon.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "machine/host/test_machine.h"
#include "monitor/app.h"
#include "monitor/modem/modem_control.h"
#include "monitor/monitor_areas.h"
#include "monitor/resources.h"
#include "monitor/tests/machine_file.h"
#include "monitor/tests/program_folder.h"
#include "monitor/tray/tray_dlg.h"
#include "platform/net/interfaces.h"
#include "platform/net/net_testing.h"
#include "platform/ui/desktop.h"
#include "platform/ui/user.h"
#include "platform/win32/crt_file.h"
#include "platform/win32/registry_path.h"

namespace {

using sched::ms;
using sched::seconds;
using sim::air::ModemMisbehaviour;
using Bytes = std::vector<uint8_t>;

constexpr const char* kModemName = "HB-Gateway";
const std::string kScanList = "C:\\Program Files\\Tarnet\\scanlist.txt";

// Gives the first access point of the default scenario and the modem the same name, which is what
// lets the monitor take the access point for a modem. A connect lasts 5 + 2 = 7 seconds and a
// hang-up 3; the time limits in the tests build on these values.
sim::air::Scenario withModem(ModemMisbehaviour m = ModemMisbehaviour::None,
                             const char* model = "HB-4100") {
    sim::air::Scenario s = sim::air::defaultScenario();
    s.accessPoints[0].name = kModemName;
    sim::air::ModemSetup modem;
    modem.name = kModemName;
    modem.model = model;
    modem.dialTime = seconds(5);
    modem.connectTime = seconds(2);
    modem.hangupTime = seconds(3);
    modem.misbehave = m;
    s.modems.push_back(modem);
    return s;
}

machine::TestMachineOptions onXp(sim::air::Scenario s) {
    machine::TestMachineOptions o;
    o.scenario = std::move(s);
    return o;
}

// The base class is constructed before the machine and destroyed after it.
class ModemOnMachine : private monitor::testing::BinFolder {
  public:
    explicit ModemOnMachine(sim::air::Scenario s) : m(onXp(std::move(s))) {
        // Answers each message box with OK, so that none keeps the monitor waiting.
        desk.setMessageBoxResponder(
            [](const ui::MessageBoxRecord&) { return ui::Reply::press(win32::IDOK); });
    }
    // Injected failures are set outside this object and would carry over into the next case, so
    // they are cleared first. The run after shutdown lets the monitor's task finish while the
    // members it refers to are still there.
    ~ModemOnMachine() {
        net::testing::clearFailures();
        desk.shutdown();
        m.runFor(ms(10));
    }
    // The host, then SMKIV as its user-interface task.
    void start() {
        const machine::HostReport report = m.start();
        ASSERT_TRUE(report.ok) << report.text();
        const monitor::StartArgs args{monitor::testing::kProgram, monitor::testing::kProgram};
        // args is captured by value because the task outlives this method. seam, parts and
        // services are passed on as members and have to live until RunStatusMonitor returns;
        // exitCode stays -1 until then.
        m.scheduler().spawn(
            [this, args] { exitCode = monitor::RunStatusMonitor(args, *seam, parts, *services); },
            {"ui"});
    }
    // Valid only once the monitor exists. runUntil checks for that before it calls a condition, so
    // conditions may use mon() freely.
    monitor::Monitor& mon() { return *parts.monitor(); }
    monitor::modem::CModemSocket* socket() { return parts.modemControl().socket(); }
    // Runs until the condition holds, a tick at a time; false after limit.
    bool runUntil(const std::function<bool()>& done, sched::Nanos limit = seconds(30)) {
        // Looks before each step and not after the last: with a limit of one second it looks at 0,
        // 250, 500 and 750 ms, and a condition that comes true later than that counts as missed.
        for (sched::Nanos t = 0; t < limit; t += ms(250)) {
            if (parts.monitor() && done()) return true;
            m.runFor(ms(250));
        }
        return false;
    }
    bool linkedToModem() {
        return runUntil(
            [&] { return mon().card.portStatus == 4 && mon().stations.accessPoint().isModem; });
    }
    // A command from the tray menu, as the user picks it after a right click;
    // false when the menu did not offer it.
    bool choose(win32::WORD command) {
        bool offered = false;
        desk.setPopupMenuResponder([command, &offered](const ui::PopupMenuRecord& r) {
            // GetMenuState gives -1 for a command the menu does not hold. The reply is then 0,
            // which closes the menu without a choice.
            offered = win32::GetMenuState(r.menu, command, win32::MF_BYCOMMAND) != win32::UINT(-1);
            return ui::Reply::press(offered ? command : 0);
        });
        EXPECT_TRUE(user.clickTray(mon().mainWindow, monitor::kAdapterIconId, true));
        // Lets the menu open and the chosen command run before offered is read. It is far shorter
        // than the one-second tick, so a test can look at the request right afterwards.
        m.runFor(ms(20));
        return offered;
    }
    const ui::TrayIcon* modemIcon() {
        // The icons are copied into a member so that the returned pointer outlives the call. The
        // next call replaces the copy and makes earlier pointers invalid.
        icons = desk.trayIcons();
        for (const ui::TrayIcon& i : icons)
            if (i.id == monitor::kModemIconId) return &i;
        return nullptr;
    }
    // The modem icon's resource id, 0 when it is not shown.
    unsigned modemIconId() {
        const ui::TrayIcon* i = modemIcon();
        if (!i) return 0;
        // Finds the id by comparing icon handles. An icon that matches none of the five gives 1,
        // which counts as shown but equals no id a test expects.
        for (unsigned id = 3041; id <= 3045; ++id)
            if (monitor::LoadIconRes(mon(), id) == i->icon) return id;
        return 1;
    }
    uint32_t modemAddress() const { return net::machineSubnet() | 1; }

    // Declared first and so destroyed last: the desktop and the monitor's areas go while the
    // machine still exists.
    machine::TestMachine m;
    ui::Desktop desk;
    ui::User user;
    std::unique_ptr<monitor::RequestSeam> seam = monitor::makeLibrarySeam();
    monitor::MonitorAreas parts;
    std::unique_ptr<monitor::StartServices> services = monitor::makeProcessStartServices();
    std::vector<ui::TrayIcon> icons;
    int exitCode = -1;
};

TEST(ModemOnMachine, TheUserDialsAndHangsUpTheModemThatServesAsTheAccessPoint) {
    ModemOnMachine t(withModem());
    t.start();
    ASSERT_TRUE(t.linkedToModem());
    sim::hb4100::Hb4100& modem = t.m.modem();
    EXPECT_GE(modem.counts().discoveries, 1u);
    EXPECT_LE(modem.counts().discoveries, 3u);
    ASSERT_EQ(t.socket()->list.count(), 1u);
    EXPECT_EQ(t.socket()->currentModemAddress, t.modemAddress());

    // A status request every tick, to the modem alone; only discovery broadcasts.
    const size_t from = t.m.network().sent().size();
    const uint32_t before = modem.counts().statusRequests;
    t.m.runFor(seconds(5));
    // One request a second makes five; one more or less is allowed for where the window falls
    // between ticks.
    EXPECT_GE(modem.counts().statusRequests - before, 4u);
    EXPECT_LE(modem.counts().statusRequests - before, 6u);
    const auto& sent = t.m.network().sent();
    for (size_t i = 0; i < sent.size(); ++i) {
        if (sent[i].to.port != 192 || sent[i].from.address == t.modemAddress()) continue;
        if (sent[i].size == 116) continue;  // discovery
        EXPECT_EQ(sent[i].to.address, t.modemAddress()) << i;
        if (i >= from) {
            EXPECT_EQ(sent[i].size, 10u) << i;
        }
    }
    EXPECT_FALSE(t.modemIcon());  // state 1: nothing to show

    ASSERT_TRUE(t.choose(monitor::cmd::ModemConnect));
    EXPECT_EQ(modem.received().back(), Bytes{7});
    // Dialling: after the change the icon stays two ticks, then alternates.
    std::vector<unsigned> shown;
    // Stops within 250 ms of the icon's appearance, so the samples below, a second apart, each
    // fall between two ticks and do not depend on which comes first.
    ASSERT_TRUE(t.runUntil([&] { return t.modemIconId() != 0; }, seconds(3)));
    EXPECT_EQ(t.mon().modem.statusText(), "Modem\t\t\t: Anwahl");
    for (int i = 0; i < 4; ++i) {
        shown.push_back(t.modemIconId());
        t.m.runFor(seconds(1));
    }
    EXPECT_EQ(shown, (std::vector<unsigned>{3043, 3043, 3042, 3043}));

    // Four of the seven seconds have gone by in the samples above, so six more are ample. The
    // extra second after it lets a tick bring the icon in line with the new state.
    ASSERT_TRUE(t.runUntil([&] { return t.socket()->modemState == 4; }, seconds(6)));
    t.m.runFor(seconds(1));
    // Three samples in a row show that the connected icon stands still, unlike the alternating
    // ones.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.modemIconId(), 3045u);
        EXPECT_EQ(t.modemIcon()->tip, "norvex wireless networking - Modemverbindung bei 9600");
        t.m.runFor(seconds(1));
    }
    EXPECT_EQ(t.mon().modem.statusText(), "Modem\t\t\t: Verbunden bei 9600");
    EXPECT_EQ(t.socket()->statusText, "online");

    ASSERT_TRUE(t.choose(monitor::cmd::ModemDisconnect));
    EXPECT_EQ(modem.received().back(), Bytes{6});
    ASSERT_TRUE(t.runUntil([&] { return t.modemIconId() == 3042; }, seconds(2)));
    EXPECT_EQ(t.mon().modem.statusText(), "Modem\t\t\t: Verbindung beenden");
    shown.clear();
    for (int i = 0; i < 3; ++i) {
        shown.push_back(t.modemIconId());
        t.m.runFor(seconds(1));
    }
    // Hanging up alternates 3042 with 3041, where dialling used 3043 with 3042. The three samples
    // span about the three seconds of the hang-up.
    EXPECT_EQ(shown, (std::vector<unsigned>{3042, 3042, 3041}));
    ASSERT_TRUE(t.runUntil([&] { return t.socket()->modemState == 1; }, seconds(5)));
    t.m.runFor(seconds(1));
    EXPECT_FALSE(t.modemIcon());
    EXPECT_EQ(t.mon().modem.statusText(), "");
    EXPECT_EQ(modem.violations().total(), 0u);
    EXPECT_EQ(t.mon().card.monitorWarnings & 0x8, 0);

    t.choose(monitor::cmd::Quit);
    t.m.runFor(ms(200));
    EXPECT_EQ(t.exitCode, 0);
    const std::string file = monitor::testing::machineFile(kScanList, "r");
    // A header of 14 characters and one record of 128 bytes for the one modem found, 142 in all.
    // The name starts 46 bytes into the record, at offset 60 of the file.
    ASSERT_EQ(file.size(), 14u + 128u);
    EXPECT_EQ(file.substr(0, 14), "version_01.00\n");
    EXPECT_EQ(file.substr(14 + 46, 10), kModemName);
}

TEST(ModemOnMachine, WithAnotherProgramInChargeTheModemIsPolledButNotShown) {
    ModemOnMachine t(withModem());
    // Written before the start, so that the value is there when the monitor comes up.
    win32::reg::writeString(win32::HKEY_LOCAL_MACHINE,
                            "Software\\norvex wireless networking\\HB Modem Control", "Version",
                            "2.0");
    t.start();
    ASSERT_TRUE(t.linkedToModem());
    // Goes straight to the socket because the menu does not offer the command here. State 2 then
    // has to show within three seconds, inside the five the modem spends dialling.
    t.m.run([&] { t.socket()->RequestConnect(-1, nullptr); });
    ASSERT_TRUE(t.runUntil([&] { return t.socket()->modemState == 2; }, seconds(3)));
    t.m.runFor(seconds(2));
    EXPECT_FALSE(t.modemIcon());
    EXPECT_EQ(t.mon().modem.statusText(), "");
    EXPECT_FALSE(t.choose(monitor::cmd::ModemConnect));
    EXPECT_GT(t.m.modem().counts().statusRequests, 3u);
}

TEST(ModemOnMachine, AMisbehavingModemOrAnotherModelChangesNothing) {
    struct Case {
        ModemMisbehaviour m;
        const char* model;
        bool listed;  // its discovery answer counts
    };
    using M = ModemMisbehaviour;
    // Three outcomes: a discovery answer that is dropped leaves the list empty and no status
    // request is sent; an answer that counts makes an HB-4100 the access point's modem, polled
    // although its state never leaves 0; an HB-3000 is listed but neither taken for the modem nor
    // polled.
    const Case cases[] = {
        {M::Silent, "HB-4100", false},    {M::WrongSender, "HB-4100", false},
        {M::Short, "HB-4100", false},     {M::Overlong, "HB-4100", false},
        {M::ItemUnder2, "HB-4100", true}, {M::ItemPastEnd, "HB-4100", true},
        {M::ItemSizes, "HB-4100", true},  {M::BadState, "HB-4100", true},
        {M::WrongType, "HB-4100", false}, {M::None, "HB-3000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(sim::air::misbehaviourName(c.m)) + " " + c.model);
        ModemOnMachine t(withModem(c.m, c.model));
        t.start();
        // Waits for the link alone, since linkedToModem would time out in the cases where isModem
        // stays false.
        ASSERT_TRUE(t.runUntil([&] { return t.mon().card.portStatus == 4; }));
        // Long enough for more than five status requests at one a second.
        t.m.runFor(seconds(12));
        EXPECT_EQ(t.socket()->list.count(), c.listed ? 1u : 0u);
        const bool isModem = c.listed && std::string(c.model) == "HB-4100";
        EXPECT_EQ(t.mon().stations.accessPoint().isModem, isModem);
        if (isModem) {
            EXPECT_GT(t.m.modem().counts().statusRequests, 5u);
        } else {
            EXPECT_EQ(t.m.modem().counts().statusRequests, 0u);
        }
        EXPECT_EQ(t.socket()->modemState, 0);
        EXPECT_FALSE(t.modemIcon());
        EXPECT_EQ(t.mon().modem.statusText(), "");
        EXPECT_EQ(t.m.modem().violations().total(), 0u);
    }
}

TEST(ModemOnMachine, ARefusedSendWarnsAndAnUnreachableModemDoesNot) {
    struct Case {
        int error;
        bool warned;
    };
    // 10013 is Winsock's access denied and 10051 its network unreachable. The first is kept in
    // socketError, sets warning bit 0x8 and puts text 4007 in the access point's note; the second
    // leaves socketError at 0 and the bit clear.
    for (const Case c : {Case{10013, true}, Case{10051, false}}) {
        SCOPED_TRACE(c.error);
        ModemOnMachine t(withModem());
        t.start();
        ASSERT_TRUE(t.linkedToModem());
        // Set only once the link stands, because discovery and the first status requests need
        // sendto to work.
        net::testing::failCall("sendto", c.error);
        t.choose(monitor::cmd::ModemConnect);
        EXPECT_EQ(t.socket()->socketError, c.warned ? c.error : 0);
        EXPECT_EQ((t.mon().card.monitorWarnings & 0x8) != 0, c.warned);
        EXPECT_EQ(t.mon().stations.accessPoint().note == monitor::LoadText(t.mon(), 4007),
                  c.warned);
    }
}

TEST(ModemOnMachine, WithoutAModemAddressNothingIsSentAndTheCommandWarns) {
    ModemOnMachine t(withModem());
    t.start();
    ASSERT_TRUE(t.linkedToModem());
    const size_t received = t.m.modem().received().size();
    t.m.run([&] {
        t.socket()->currentModemAddress = 0;
        t.parts.modem().RequestDisconnect();
    });
    // 10039 is Winsock's destination address required, reported here though no datagram left.
    EXPECT_EQ(t.socket()->socketError, 10039);
    EXPECT_NE(t.mon().card.monitorWarnings & 0x8, 0);
    // Time enough for a datagram to arrive, yet well short of a tick.
    t.m.runFor(ms(10));
    EXPECT_EQ(t.m.modem().received().size(), received);
}

TEST(ModemOnMachine, SocketFailuresStopTheTriesAfterThreeTicks) {
    for (const bool clearedInTime : {true, false}) {
        SCOPED_TRACE(clearedInTime);
        ModemOnMachine t(withModem());
        // A control that never started must leave the list of an earlier run alone.
        const std::string earlier = std::string("version_01.00\n") + std::string(128, 'M');
        FILE* f = win32::openCrtFile(kScanList.c_str(), "w");
        ASSERT_TRUE(f);
        std::fwrite(earlier.data(), 1, earlier.size(), f);
        std::fclose(f);
        // 10048 is Winsock's address in use. It is set before the start so that the first try
        // already meets it.
        net::testing::failCall("bind", 10048);
        t.start();
        // After 1.5 seconds tries are still left and the next one succeeds once the failure is
        // lifted. After 3.5 seconds the three ticks are used up, and lifting it changes nothing.
        t.m.runFor(clearedInTime ? ms(1500) : ms(3500));
        EXPECT_FALSE(t.parts.modem().HasModem());
        net::testing::clearFailures();
        t.m.runFor(seconds(3));
        EXPECT_EQ(t.parts.modem().HasModem(), clearedInTime);
        // With the tries given up no socket may be left open, so the failed ones must have been
        // closed.
        EXPECT_EQ(net::testing::openSockets() > 0, clearedInTime);
        if (!clearedInTime) {
            t.choose(monitor::cmd::Quit);
            t.m.runFor(ms(200));
            EXPECT_EQ(monitor::testing::machineFile(kScanList, "r"), earlier);
        }
    }
}

}  // namespace
