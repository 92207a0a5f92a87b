// The status window in a running monitor on the simulated clock: shown by
// "/m" and by a tray click, its text, link picture and signal icon, the
// warning strip, its position, its menus; and, with the view offscreen,
// what the user sees of it.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "adapter/lib/registry_helpers.h"
#include "adapter/lib/registry_layout.h"
#include "monitor/app.h"
#include "monitor/monitor_parts.h"
#include "monitor/records.h"
#include "monitor/tests/fake_seam.h"
#include "monitor/tests/fixture_applets.h"
#include "monitor/tests/program_folder.h"
#include "monitor/tray_dlg.h"
#include "platform/sched/scheduler.h"
#include "platform/tests/temp_machine.h"
#include "platform/ui/controls.h"
#include "platform/ui/desktop.h"
#include "platform/ui/qt/offscreen.h"
#include "platform/ui/qt/view.h"
#include "platform/ui/snapshot.h"
#include "platform/ui/user32.h"
#include "platform/win32/folders.h"
#include "platform/win32/paths.h"
#include "platform/win32/registry.h"

// The font library keeps caches for the life of the process; they are not ours.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer reads one suppression per line of this text and drops leaks whose stack
    // matches the library's name; leaks from elsewhere still fail the run.
    return "leak:libfontconfig\n";
}

namespace monitor {
namespace {

namespace fs = std::filesystem;
using sched::ms;
using win32::Edition;

constexpr const char* kMonitorKey = "Software\\norvex wireless networking\\Stelmon";
constexpr const char* kCaption = "norvex wireless networking Stelmon";

// The BinFolder base is built before the members, so the folder variable is set by the time
// machine is constructed. Its setenv does not overwrite, so a value already in the environment
// wins.
class StatusWindow : public ::testing::Test, private testing::BinFolder {
  protected:
    win32::testing::TempMachine machine;
    sched::Scheduler cpu;
    ui::Desktop desk;
    testing::FakeSeam seam;
    MonitorParts parts;
    std::unique_ptr<StartServices> services = makeProcessStartServices();
    fs::path out = fs::path(TARNET_TEST_OUTPUT_DIR) / "screenshots";

    void SetUp() override {
        seam.healthyAdapter();
        desk.setMessageBoxResponder(
            [](const ui::MessageBoxRecord&) { return ui::Reply::press(win32::IDOK); });
    }
    // The desktop is shut down and the clock run once more while services, parts and seam still
    // exist, because the program's thread holds references to them until it ends.
    ~StatusWindow() override {
        desk.shutdown();
        cpu.runFor(ms(1));
    }
    // The arguments are glued straight onto the program path, so they bring their own leading
    // space: " /m" gives "...SMKIV /m", and "" gives the bare path. When run returns, the program
    // is still alive; later runFor calls carry it on.
    void run(const std::string& arguments, sched::Nanos time = ms(1500)) {
        const std::string line = std::string(testing::kProgram) + arguments;
        // The command line is captured by copy because the thread outlives this call.
        cpu.spawn(
            [=, this] {
                RunStatusMonitor({line, testing::kProgram}, seam, parts, *services);
            },
            {"ui"});
        cpu.runFor(time);
    }
    // Looked up afresh on each call, so a null result is how the tests see that the window is
    // closed. Do not keep the handle across a step that may close it.
    win32::HWND window() const { return desk.findTopLevel(kCaption); }
    win32::HWND control(int id) const { return win32::GetDlgItem(window(), id); }
    std::string text(int id) const {
        // GetWindowText cuts a longer text to 599 characters to leave room for the ending zero.
        char buffer[600] = {};
        win32::GetWindowText(control(id), buffer, sizeof buffer);
        return buffer;
    }
    win32::RECT rect() const {
        win32::RECT r{};
        win32::GetWindowRect(window(), &r);
        return r;
    }
    void place(const char* kind, const std::string& file, Edition edition) {
        testing::placeFixtureApplet(machine, kind, file, edition);
    }
};

TEST_F(StatusWindow, OpensAtStartWithTheLinkAndCyclesItsPicture) {
    run(" /m");
    ASSERT_TRUE(window());
    EXPECT_TRUE(win32::IsWindowVisible(window()));
    EXPECT_NE(text(1004).find("tarnet"), std::string::npos) << text(1004);
    EXPECT_TRUE(win32::IsWindowVisible(control(1015)));
    EXPECT_FALSE(win32::IsWindowVisible(control(1003)));
    // Mode 2: two empty frames, then three frames of waves, once a second.
    std::vector<unsigned> middles;
    // Ten samples a second apart cover the five-picture cycle twice, so the second half must
    // repeat the first whatever picture the sampling starts on.
    for (int i = 0; i < 10; ++i) {
        cpu.runFor(ms(1000));
        middles.push_back(parts.statusWindow()->anim().shown()[1]);
    }
    const std::vector<unsigned> cycle(middles.begin(), middles.begin() + 5);
    EXPECT_EQ(std::vector<unsigned>(middles.begin() + 5, middles.end()), cycle);
    // A picture that stood still would pass the comparison above too; exactly two empty frames in
    // five rule that out.
    EXPECT_EQ(std::count(cycle.begin(), cycle.end(), 3016u), 2);
    EXPECT_EQ(parts.statusWindow()->anim().shown()[0], 3011u);
}

TEST_F(StatusWindow, AWarningGrowsTheWindowOnceAndStaysOverTenRefreshes) {
    run(" /m");
    const win32::RECT before = rect();
    seam.setWords(rid::Warning, {0x1, 0});  // no power saving
    // A little more than one second, so that one refresh is sure to have seen the new words.
    cpu.runFor(ms(1100));
    const win32::RECT grown = rect();
    EXPECT_EQ(grown.bottom - grown.top, before.bottom - before.top + 50);
    EXPECT_TRUE(win32::IsWindowVisible(control(1003)));
    EXPECT_NE(text(1003).find("Stromsparfunktion"), std::string::npos);
    // If each refresh added its 50 pixels again, ten seconds would add about 500; the height must
    // stay as it was after the first one.
    cpu.runFor(ms(10000));
    EXPECT_EQ(rect().bottom - rect().top, grown.bottom - grown.top);
    // The first word still reports the warning; 0x20 in the second is 1 << 5, and that alone must
    // hide the strip and give back the 50 pixels.
    seam.setWords(rid::Warning, {0x1, 0x20});  // bit 5 hides it
    cpu.runFor(ms(1100));
    EXPECT_EQ(rect().bottom - rect().top, before.bottom - before.top);
    EXPECT_FALSE(win32::IsWindowVisible(control(1003)));
}

TEST_F(StatusWindow, MinimizingClosesItAndSavesWhereItWas) {
    run(" /m");
    // SWP_NOSIZE makes the two zeros for the size ignored, so only the position changes.
    win32::SetWindowPos(window(), nullptr, 120, 90, 0, 0, win32::SWP_NOSIZE | win32::SWP_NOZORDER);
    cpu.runFor(ms(10));
    // Minimizing must destroy the window, not leave it iconic, and the position saved must be the
    // one from before the minimize.
    win32::ShowWindow(window(), win32::SW_MINIMIZE);
    cpu.runFor(ms(10));
    EXPECT_FALSE(window());
    EXPECT_FALSE(parts.StatusWindowOpen());
    uint32_t x = 0, y = 0;
    ReadRegDword(win32::HKEY_LOCAL_MACHINE, kMonitorKey, "Pos_x", x);
    ReadRegDword(win32::HKEY_LOCAL_MACHINE, kMonitorKey, "Pos_y", y);
    EXPECT_EQ(x, 120u);
    EXPECT_EQ(y, 90u);
}

TEST_F(StatusWindow, AnOffScreenPositionIsPulledBackOntoTheScreen) {
    // The registry holds unsigned values, so -30000 is stored as 4294937296 and must come back as
    // a position left of the screen.
    WriteRegDword(win32::HKEY_LOCAL_MACHINE, kMonitorKey, "Pos_x", static_cast<uint32_t>(-30000));
    WriteRegDword(win32::HKEY_LOCAL_MACHINE, kMonitorKey, "Pos_y", 100000);
    run(" /m");
    const win32::RECT r = rect();
    // The left edge must land exactly on 0; for the vertical position it is enough that the whole
    // window lies on the screen.
    EXPECT_EQ(r.left, 0);
    EXPECT_LE(r.bottom, win32::GetSystemMetrics(win32::SM_CYSCREEN));
    EXPECT_GE(r.top, 0);
}

TEST_F(StatusWindow, ATrayClickOpensItAndTheRadioItemFollowsWithinATick) {
    run("");
    EXPECT_FALSE(window());
    // The icon's callback goes to its owner window with the mouse message in lParam, so posting it
    // by hand is the same as a click.
    const win32::HWND tray = desk.trayIcons().at(0).owner;
    win32::PostMessage(tray, kAdapterIconMessage, 0, win32::WM_LBUTTONUP);
    cpu.runFor(ms(100));
    ASSERT_TRUE(window());
    win32::HMENU bar = win32::GetMenu(window());
    // GetMenuState gives -1 for an id the menu lacks. The menu offers the opposite of the current
    // state: the "off" item while the radio is on, the "on" item once word 10 has bit 15 set.
    EXPECT_NE(win32::GetMenuState(bar, cmd::RadioOffStatus, win32::MF_BYCOMMAND), win32::UINT(-1));
    std::vector<uint16_t> info(14, 0);
    info[10] = 0x8000;  // the radio switched off from outside
    seam.setWords(rid::DRVInfo, info);
    cpu.runFor(ms(1100));
    EXPECT_NE(win32::GetMenuState(bar, cmd::RadioOnStatus, win32::MF_BYCOMMAND), win32::UINT(-1));
    // The help button names the state's page.
    win32::SendMessage(window(), win32::WM_COMMAND, 1033, 0);
    ASSERT_FALSE(desk.helpCalls().empty());
}

TEST_F(StatusWindow, OnXpTheComboIsHiddenAndTheProfilePopupGone) {
    run(" /m");
    EXPECT_FALSE(win32::IsWindowVisible(control(1019)));
    EXPECT_FALSE(win32::IsWindowVisible(control(1035)));
    // Qt needs its application object before anything can be drawn, so this comes ahead of the
    // rendering.
    ui::qt::offscreenApplication();
    fs::create_directories(out);
    const std::string path = (out / "status_xp_connected.png").string();
    ASSERT_TRUE(ui::qt::renderToPng(desk.snapshot(), window(), path));
    // Only checks that the file loads as a picture; its contents are left for a person to look at.
    EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
}

TEST_F(StatusWindow, On2000TheComboListsTheProfilesBesideTheWarning) {
    // The applet and the profiles have to be in place before run, since the program looks at them
    // as it starts.
    place("full", "qnkiv48b.cpl", Edition::Win2000);  // current profile 2
    // Each name is written twice, in the store's numbered list and under the profile's own key.
    // \xFC is the u-umlaut in the Windows-1252 code page.
    WriteRegString(win32::HKEY_LOCAL_MACHINE, kProfileStoreKey, "Config01", "B\xFCro");
    WriteRegString(win32::HKEY_LOCAL_MACHINE, profileKeyPath(1), kConfigName, "B\xFCro");
    WriteRegString(win32::HKEY_LOCAL_MACHINE, kProfileStoreKey, "Config02", "Heim");
    WriteRegString(win32::HKEY_LOCAL_MACHINE, profileKeyPath(2), kConfigName, "Heim");
    seam.setWords(rid::Warning, {0x2, 0});
    run(" /m", ms(2500));
    ASSERT_TRUE(window());
    EXPECT_TRUE(win32::IsWindowVisible(control(1019)));
    EXPECT_EQ(win32::SendMessage(control(1019), win32::CB_GETCOUNT, 0, 0), 2);
    // Combo indexes count from 0, so index 1 is current profile 2.
    EXPECT_EQ(win32::SendMessage(control(1019), win32::CB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(win32::IsWindowVisible(control(1003)));
    ui::qt::offscreenApplication();
    fs::create_directories(out);
    const std::string path = (out / "status_2000_warning_profiles.png").string();
    ASSERT_TRUE(ui::qt::renderToPng(desk.snapshot(), window(), path));
    EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
}

}  // namespace
}  // namespace monitor
