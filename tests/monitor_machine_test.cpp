// The status monitor on a whole machine: the host with the real driver and
// the simulated RQ630 in the air of a scenario, SMKIV's core run as the
// user-interface task on the simulated clock, and the tray icon and tip it
// shows as the link changes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "adapter/lib/registry_helpers.h"
#include "adapter/lib/registry_layout.h"
#include "machine/host/test_machine.h"
#include "monitor/app.h"
#include "monitor/tests/inert_areas.h"
#include "monitor/tests/program_folder.h"
#include "monitor/tray/tray_dlg.h"
#include "platform/ui/controls.h"
#include "platform/ui/desktop.h"
#include "platform/ui/user.h"
#include "platform/ui/user32.h"
#include "platform/win32/folders.h"
#include "platform/win32/modules.h"
#include "platform/win32/registry.h"
#include "testing/simulated_adapter.h"

namespace {

using sched::ms;
using sched::seconds;

using monitor::testing::BinFolder;
using monitor::testing::kProgram;

// Runs the status monitor as a task on a simulated machine and judges it by the tray icon and tip
// it shows over time. start() boots the machine, sets a listener on the desktop and spawns the
// monitor, which then advances as the test lets simulated time pass. Each change of icon or tip is
// kept as a TrayView with its time; tests search that list from a given moment, post tray commands
// and run on. The later tests repeat this on other Windows editions and on machines without a
// driver or a card.
struct TrayView {
    sched::Nanos at;
    unsigned icon;
    std::string tip;
};

machine::TestMachineOptions optionsFor(win32::Edition edition, int adapters,
                                       std::vector<sim::air::Event> timeline = {}) {
    machine::TestMachineOptions o;
    o.edition = edition;
    o.adapters = adapters;
    sim::air::Scenario s = sim::air::defaultScenario();
    s.timeline = std::move(timeline);
    o.scenario = s;
    return o;
}

// As a base, BinFolder is constructed before the machine and all other members here, and destroyed
// after them.
class MonitorOnMachine : private BinFolder {
  public:
    explicit MonitorOnMachine(machine::TestMachineOptions options) : m(std::move(options)) {}
    // The ui task uses the members of this object. The desktop is shut down first and the machine
    // then runs 10 ms, which gives the task time to return while those members still exist; the
    // library goes last, if it was loaded at all.
    ~MonitorOnMachine() {
        desk.shutdown();
        m.runFor(ms(10));
        if (library) win32::FreeLibrary(library);
    }

    void start() {
        const machine::HostReport report = m.start();
        ASSERT_TRUE(report.ok) << report.text();
        library = win32::LoadLibrary("C:\\Program Files\\Tarnet\\SMKIVNLS.DLL");
        ASSERT_NE(library, nullptr);
        // The listener is set before the monitor is spawned, so its first icon is recorded too,
        // and after the library is loaded, since record() looks the icon up in it.
        desk.setChangeListener([this] { record(); });
        m.scheduler().spawn(
            [this] {
                exitCode = monitor::RunStatusMonitor({kProgram, kProgram}, *seam, later, *services);
            },
            {"ui"});
    }

    // The icon id of a handle, 0 when it is none of 3001 to 3009.
    unsigned iconId(win32::HICON h) const {
        // LoadIcon gives the same shared handle for the same icon of a module, so comparing
        // handles is enough to find the id.
        for (unsigned id = 3001; id <= 3009; ++id)
            if (win32::LoadIcon(library, win32::MAKEINTRESOURCE(id)) == h) return id;
        return 0;
    }
    void record() {
        const auto icons = desk.trayIcons();
        if (icons.empty()) return;
        TrayView v{m.scheduler().now(), iconId(icons[0].icon), icons[0].tip};
        // A view is added only when icon or tip differs from the last one, so a state that lasts
        // is a single entry, dated when it began.
        if (views.empty() || views.back().tip != v.tip || views.back().icon != v.icon)
            views.push_back(v);
    }
    // The first view at or after `from` whose tip ends with `tail`.
    std::optional<TrayView> firstWith(const std::string& tail, sched::Nanos from = 0) const {
        // As a view is dated by its start, a state that began before `from` and still lasts is not
        // found. The length check comes first because the unsigned subtraction would wrap for a
        // tip shorter than `tail`.
        for (const TrayView& v : views)
            if (v.at >= from && v.tip.size() >= tail.size() &&
                v.tip.compare(v.tip.size() - tail.size(), tail.size(), tail) == 0)
                return v;
        return std::nullopt;
    }
    const TrayView& last() const { return views.back(); }
    std::optional<uint32_t> driverNumber(const char* name) {
        std::optional<uint32_t> out;
        m.run([&] {
            // `size` tells RegQueryValueEx how much room v has, so a longer value is refused and
            // not written past it. Without the key or the value the result stays empty, which is
            // distinct from a stored 0.
            win32::DWORD v = 0, size = sizeof v, type = 0;
            win32::HKEY h = nullptr;
            if (win32::RegOpenKeyEx(win32::HKEY_LOCAL_MACHINE, m.driverKey().c_str(), 0,
                                    win32::KEY_READ, &h) != win32::ERROR_SUCCESS)
                return;
            if (win32::RegQueryValueEx(h, name, nullptr, &type, reinterpret_cast<win32::BYTE*>(&v),
                                       &size) == win32::ERROR_SUCCESS)
                out = v;
            win32::RegCloseKey(h);
        });
        return out;
    }

    machine::TestMachine m;
    ui::Desktop desk;
    std::unique_ptr<monitor::RequestSeam> seam = monitor::makeLibrarySeam();
    // The areas as SMKIV puts them together, without the gateway modem.
    monitor::testing::CoreAreas later;
    std::unique_ptr<monitor::StartServices> services = monitor::makeProcessStartServices();
    win32::HMODULE library = nullptr;
    std::vector<TrayView> views;
    int exitCode = -1;
};

const std::string kPrefix = "norvex wireless networking - ";

TEST(MonitorOnMachine, XpShowsTheLinkAsItFadesLeavesAndComesBack) {
    using K = sim::air::Event::Kind;
    // Counted from the end of start(), the runs below stop at 7, 12, 18 and 27 s. The stops thus
    // fall between the events: before the fade at 8 s, before the loss at 14 s, before the return
    // at 20 s, and well after it.
    MonitorOnMachine t(optionsFor(win32::Edition::WinXP, 1,
                                  {{seconds(8), "Tarnet-AP-1", K::Signal, 60},
                                   {seconds(14), "Tarnet-AP-1", K::OutOfRange, 0},
                                   {seconds(20), "Tarnet-AP-1", K::InRange, 0}}));
    t.start();
    t.m.runFor(seconds(7));
    auto good = t.firstWith("Funkverbindung: Hervorragend");
    ASSERT_TRUE(good) << (t.views.empty() ? "no tray icon" : t.last().tip);
    EXPECT_EQ(good->icon, 3009u);
    EXPECT_EQ(good->tip, kPrefix + "Funkverbindung: Hervorragend");

    t.m.runFor(seconds(5));
    auto fading = t.firstWith("Noch akzeptabel (S", seconds(8));
    ASSERT_TRUE(fading) << t.last().tip;
    // The tip is cut to 63 characters: the prefix takes 29 and "Funkverbindung: " 16, which leaves
    // 18 for the state, so it ends in "(S".
    EXPECT_EQ(fading->tip.size(), 63u);
    // The drop shows in the icon one poll after the tip.
    EXPECT_EQ(fading->icon, 3009u);
    // The view with the new tip still has the old icon, so the new icon is searched for strictly
    // after it.
    auto icon7 = std::find_if(t.views.begin(), t.views.end(), [&](const TrayView& v) {
        return v.at > fading->at && v.icon == 3007;
    });
    ASSERT_NE(icon7, t.views.end());
    EXPECT_LE(icon7->at - fading->at, ms(1200));

    t.m.runFor(seconds(6));
    auto gone = t.firstWith("Nicht mehr in Reic", seconds(14));
    ASSERT_TRUE(gone) << t.last().tip;
    EXPECT_EQ(gone->icon, 3005u);
    EXPECT_EQ(gone->tip, kPrefix + "Funkverbindung: Nicht mehr in Reic");

    t.m.runFor(seconds(9));
    // The signal is still the 60 set at 8 s, so the returning link is expected with icon 3007 and
    // not with the 3009 of the start.
    auto back = std::find_if(t.views.begin(), t.views.end(), [&](const TrayView& v) {
        return v.at > seconds(20) && v.icon == 3007;
    });
    ASSERT_NE(back, t.views.end()) << t.last().tip;
    EXPECT_LE(back->at - seconds(20), seconds(8));
}

TEST(MonitorOnMachine, ConfigurationLibrarysSessionShowsInUseThenTheLinkAgain) {
    MonitorOnMachine t(optionsFor(win32::Edition::WinXP, 1));
    t.start();
    t.m.runFor(seconds(4));
    ASSERT_TRUE(t.firstWith("Funkverbindung: Hervorragend"));
    const std::string path = win32::systemFolder(win32::Edition::WinXP) + "\\QAKIV51.DLL";
    win32::HMODULE api = win32::LoadLibrary(path.c_str());
    ASSERT_NE(api, nullptr);
    using Call = uint32_t();
    auto* connect = reinterpret_cast<Call*>(win32::GetProcAddress(api, "QLConnect"));
    auto* disconnect = reinterpret_cast<Call*>(win32::GetProcAddress(api, "QLDisconnect"));
    ASSERT_TRUE(connect && disconnect);
    uint32_t result = 1;
    t.m.run([&] { result = connect(); });
    EXPECT_EQ(result, 0u);
    const sched::Nanos held = t.m.scheduler().now();
    t.m.runFor(seconds(3));
    auto inUse = t.firstWith("von einem anderen Utility verwendet.", held);
    ASSERT_FALSE(t.views.empty());
    EXPECT_EQ(t.last().icon, 3002u) << t.last().tip;
    EXPECT_FALSE(inUse);  // the tip is cut to 63 characters
    EXPECT_NE(t.last().tip.find("Der Treiber f"), std::string::npos) << t.last().tip;
    t.m.run([&] { disconnect(); });
    const sched::Nanos freed = t.m.scheduler().now();
    t.m.runFor(seconds(3));
    // Searching from `freed` keeps the view recorded before the session from passing as the
    // recovery.
    EXPECT_TRUE(t.firstWith("Funkverbindung: Hervorragend", freed)) << t.last().tip;
    EXPECT_EQ(t.last().icon, 3009u);
    win32::FreeLibrary(api);
}

TEST(MonitorOnMachine, TheVersionWindowNamesTheAdapter) {
    MonitorOnMachine t(optionsFor(win32::Edition::WinXP, 1));
    t.start();
    t.m.runFor(seconds(4));
    ASSERT_TRUE(t.firstWith("Funkverbindung: Hervorragend"));
    t.m.run([&] {
        // A posted message is only queued; the monitor's task handles it in the 100 ms that
        // follow.
        win32::PostMessage(t.later.monitor()->mainWindow, win32::WM_COMMAND,
                           monitor::cmd::VersionTray, 0);
    });
    t.m.runFor(ms(100));
    const win32::HWND version =
        t.desk.findTopLevel("norvex wireless networking Stelmon - Funk-PC-Kartendiagnose");
    ASSERT_TRUE(version);
    char kind[64] = {};
    win32::GetWindowText(win32::GetDlgItem(version, 1030), kind, sizeof kind);
    EXPECT_STREQ(kind, "norvex RQ630 USB");
}

TEST(MonitorOnMachine, XpRadioOffDisablesTheDriverAndOnConnectsAgain) {
    MonitorOnMachine t(optionsFor(win32::Edition::WinXP, 1));
    t.start();
    t.m.runFor(seconds(5));
    ASSERT_TRUE(t.firstWith("Funkverbindung: Hervorragend"));
    const win32::HWND tray = t.desk.trayIcons().at(0).owner;
    win32::PostMessage(tray, win32::WM_COMMAND, monitor::cmd::RadioOffTray, 0);
    const sched::Nanos off = t.m.scheduler().now();
    t.m.runFor(seconds(4));
    EXPECT_EQ(t.last().icon, 3002u) << t.last().tip;
    // The first two seconds are left out because the old state may still appear while the driver
    // goes down. After that no new view may report the good link.
    EXPECT_FALSE(t.firstWith("Funkverbindung: Hervorragend", off + seconds(2)));
    // An empty optional never equals a number, so a missing value fails here as well.
    EXPECT_EQ(t.driverNumber("DriverEnable"), 0u);
    win32::PostMessage(tray, win32::WM_COMMAND, monitor::cmd::RadioOnTray, 0);
    const sched::Nanos on = t.m.scheduler().now();
    t.m.runFor(seconds(8));
    EXPECT_TRUE(t.firstWith("Funkverbindung: Hervorragend", on)) << t.last().tip;
    EXPECT_EQ(t.driverNumber("DriverEnable"), 1u);
}

TEST(MonitorOnMachine, XpEditorOpensTheAdaptersWirelessPageOrSaysWhyNot) {
    MonitorOnMachine t(optionsFor(win32::Edition::WinXP, 1));
    t.desk.setMessageBoxResponder(
        [](const ui::MessageBoxRecord&) { return ui::Reply::press(win32::IDOK); });
    t.start();
    t.m.runFor(seconds(5));
    const win32::HWND tray = t.desk.trayIcons().at(0).owner;
    win32::PostMessage(tray, win32::WM_COMMAND, monitor::cmd::EditorTray, 0);
    t.m.runFor(seconds(1));
    ASSERT_FALSE(t.desk.shellCalls().empty());
    EXPECT_EQ(t.desk.shellCalls().back().verb, "wzcproperties");
    const std::string& file = t.desk.shellCalls().back().file;
    const std::string guid = t.m.installed(1).netCfgInstanceId;
    EXPECT_EQ(file.substr(file.size() - guid.size()), guid) << file;
    EXPECT_TRUE(t.desk.messageBoxes().empty());

    // ShellExecute reports success with values above 32, so 31 stands for a page that did not
    // open, and the monitor has to explain itself in a box.
    t.desk.setShellExecuteResult(31);
    win32::PostMessage(tray, win32::WM_COMMAND, monitor::cmd::EditorTray, 0);
    t.m.runFor(seconds(1));
    ASSERT_EQ(t.desk.messageBoxes().size(), 1u);
    const ui::MessageBoxRecord& box = t.desk.messageBoxes().back();
    EXPECT_EQ(box.text.rfind("Auf Computern mit dem Betriebssystem Windows XP", 0), 0u);
    EXPECT_NE(box.text.find("nicht mit dem Stelmon ge\xE4ndert werden."), std::string::npos)
        << box.text;
}

// The built applet of each edition takes the tray's profile and radio commands.
class AppletOnEdition : public ::testing::TestWithParam<win32::Edition> {};

TEST_P(AppletOnEdition, ProfileTwoFromTheTrayGoesToTheDriverAndIsChecked) {
    MonitorOnMachine t(optionsFor(GetParam(), 1));
    t.m.run([] {
        // Both profiles name the same network, so the link can come back after the switch. Each
        // name is stored twice, in the list of profiles and in the profile's own key, and all of
        // it is written before the monitor starts.
        for (uint32_t n : {1u, 2u}) {
            const std::string name = n == 1 ? "Heim" : "B\xFCro";
            WriteRegString(win32::HKEY_LOCAL_MACHINE, kProfileStoreKey, profileValueName(n), name);
            WriteRegString(win32::HKEY_LOCAL_MACHINE, profileKeyPath(n), kConfigName, name);
            WriteRegString(win32::HKEY_LOCAL_MACHINE, profileKeyPath(n), "DesiredSSID", "tarnet");
        }
    });
    t.start();
    t.m.runFor(seconds(6));
    ASSERT_TRUE(t.firstWith("Funkverbindung: Hervorragend")) << t.last().tip;
    const win32::HWND tray = t.desk.trayIcons().at(0).owner;
    // The command id is FirstProfile plus the profile's number, counted from 1, so + 2 is the
    // second one.
    win32::PostMessage(tray, win32::WM_COMMAND, monitor::cmd::FirstProfile + 2, 0);
    t.m.runFor(seconds(4));
    uint32_t type = 0, current = 0;
    t.m.run([&] {
        ReadRegDword(win32::HKEY_LOCAL_MACHINE, t.m.driverKey(), "ConfigType", type);
        ReadRegDword(win32::HKEY_LOCAL_MACHINE, kProfileStoreKey, "Cur_conf", current);
    });
    EXPECT_EQ(type, 2u);
    EXPECT_EQ(current, 2u);
    EXPECT_EQ(t.last().tip, kPrefix + "Funkverbindung: Hervorragend");  // joined again

    // The tray menu and the status window check it.
    win32::UINT trayState = 0;
    t.desk.setPopupMenuResponder([&](const ui::PopupMenuRecord& r) {
        // The check mark is read while the menu is up; the responder then answers with 0, which
        // chooses no command.
        trayState =
            win32::GetMenuState(r.menu, monitor::cmd::FirstProfile + 2, win32::MF_BYCOMMAND);
        return ui::Reply::press(0);
    });
    ui::User user;
    ASSERT_TRUE(user.clickTray(tray, monitor::kAdapterIconId, true));
    t.m.runFor(ms(500));
    // GetMenuState returns -1 for an item that does not exist. That value has all bits set,
    // MF_CHECKED among them, so without this check a missing item would pass as checked.
    EXPECT_NE(trayState, win32::UINT(-1));
    EXPECT_TRUE(trayState & win32::MF_CHECKED);
    win32::PostMessage(tray, win32::WM_COMMAND, monitor::cmd::StatusWindow, 0);
    t.m.runFor(seconds(2));
    const monitor::CStatusDlg* status = t.later.statusWindow();
    ASSERT_NE(status, nullptr);
    const win32::HWND combo = win32::GetDlgItem(status->hwnd(), 1019);
    // The combo box counts from 0, so index 1 is profile 2.
    EXPECT_EQ(win32::SendMessage(combo, win32::CB_GETCURSEL, 0, 0), 1);
    const win32::UINT barState = win32::GetMenuState(
        win32::GetMenu(status->hwnd()), monitor::cmd::FirstProfile + 2, win32::MF_BYCOMMAND);
    EXPECT_NE(barState, win32::UINT(-1));
    EXPECT_TRUE(barState & win32::MF_CHECKED);
}

TEST_P(AppletOnEdition, TheRadioGoesOffAndOnThroughTheApplet) {
    MonitorOnMachine t(optionsFor(GetParam(), 1));
    t.start();
    t.m.runFor(seconds(6));
    ASSERT_TRUE(t.firstWith("Funkverbindung: Hervorragend")) << t.last().tip;
    const win32::HWND tray = t.desk.trayIcons().at(0).owner;
    win32::PostMessage(tray, win32::WM_COMMAND, monitor::cmd::RadioOffTray, 0);
    const sched::Nanos off = t.m.scheduler().now();
    t.m.runFor(seconds(4));
    EXPECT_NE(t.last().tip, kPrefix + "Funkverbindung: Hervorragend");
    EXPECT_FALSE(t.firstWith("Funkverbindung: Hervorragend", off + seconds(2)));
    // The applet must have finished by now, so that the command to switch on does not meet a
    // launcher still at work.
    EXPECT_FALSE(t.later.appletLauncher().busy());
    win32::PostMessage(tray, win32::WM_COMMAND, monitor::cmd::RadioOnTray, 0);
    const sched::Nanos on = t.m.scheduler().now();
    t.m.runFor(seconds(8));
    EXPECT_TRUE(t.firstWith("Funkverbindung: Hervorragend", on)) << t.last().tip;
}

INSTANTIATE_TEST_SUITE_P(Editions, AppletOnEdition,
                         ::testing::Values(win32::Edition::Win2000, win32::Edition::Win98),
                         [](const auto& info) {
                             return std::string(info.param == win32::Edition::Win98 ? "Win98"
                                                                                    : "Win2000");
                         });

// What a machine must show once it has settled. tipTail may stand anywhere in the tip, as the test
// uses find().
struct EditionCase {
    win32::Edition edition;
    int adapters;
    unsigned icon;
    std::string tipTail;
};

class MonitorEditions : public ::testing::TestWithParam<EditionCase> {};

TEST_P(MonitorEditions, ReachTheirState) {
    const EditionCase& c = GetParam();
    MonitorOnMachine t(optionsFor(c.edition, c.adapters));
    t.start();
    t.m.runFor(seconds(8));
    ASSERT_FALSE(t.views.empty());
    EXPECT_EQ(t.last().icon, c.icon) << t.last().tip;
    EXPECT_NE(t.last().tip.find(c.tipTail), std::string::npos) << t.last().tip;
}

std::string editionCaseName(const ::testing::TestParamInfo<EditionCase>& info) {
    // The names are taken by position, so they must follow the order of the cases below, and a
    // fifth case needs a fifth name or the index runs past the array.
    static constexpr const char* names[] = {"Me", "Win2000", "Win95", "XpWithoutAdapters"};
    return names[info.index];
}

// Win95 has the adapter but reports no driver, while XP with 0 adapters reports no card: the two
// must show different icons, 3002 and 3001.
INSTANTIATE_TEST_SUITE_P(
    Editions, MonitorEditions,
    ::testing::Values(EditionCase{win32::Edition::WinME, 1, 3009, "Hervorragend"},
                      EditionCase{win32::Edition::Win2000, 1, 3009, "Hervorragend"},
                      EditionCase{win32::Edition::Win95, 1, 3002, "kein Treiber"},
                      EditionCase{win32::Edition::WinXP, 0, 3001, "keine Funknetzwerkkarte"}),
    editionCaseName);

}  // namespace
