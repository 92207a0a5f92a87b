// The status window in a running monitor on the simulated clock: shown by
// "/m" and by a tray click, its text, link picture and signal icon, the
// warning strip, its position, its menus; and, with the view offscreen,
// what the user sees of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "adapter/lib/registry_helpers.h"
#include "adapter/lib/registry_layout.h"
#include "adapter/shared/record_reads.h"
#include "monitor/app.h"
#include "monitor/area_hosts.h"
#include "monitor/display.h"
#include "monitor/main_window.h"
#include "monitor/resources.h"
#include "monitor/session.h"
#include "monitor/status_anim.h"
#include "monitor/tests/fake_seam.h"
#include "monitor/tests/fixture_applets.h"
#include "monitor/tests/inert_areas.h"
#include "monitor/tests/info_frames.h"
#include "monitor/tests/program_folder.h"
#include "monitor/tests/running_monitor.h"
#include "platform/sched/scheduler.h"
#include "platform/tests/temp_machine.h"
#include "platform/ui/controls.h"
#include "platform/ui/desktop.h"
#include "platform/ui/qt/font_cache_leaks.h"
#include "platform/ui/qt/offscreen.h"
#include "platform/ui/qt/view.h"
#include "platform/ui/resources.h"
#include "platform/ui/snapshot.h"
#include "platform/ui/tests/text_fit.h"
#include "platform/ui/tests/view_probe.h"
#include "platform/ui/user.h"
#include "platform/ui/user32.h"
#include "platform/win32/files.h"
#include "platform/win32/folders.h"
#include "platform/win32/modules.h"
#include "platform/win32/paths.h"
#include "platform/win32/registry.h"

namespace monitor {
namespace {

namespace fs = std::filesystem;
using sched::ms;
using win32::Edition;

// The saved position, Pos_x and Pos_y, and the StartupFolder value are read and written under this
// key in HKEY_LOCAL_MACHINE.
constexpr const char* kMonitorKey = "Software\\norvex wireless networking\\Stelmon";
// Top-level windows are found by this exact title, and the autostart link carries the same words
// before its ".lnk".
constexpr const char* kCaption = "norvex wireless networking Stelmon";

// Base of the window tests. The helpers look the window up again at each call, so after it closes
// window() yields null and a test can check for that instead of holding a stale handle.
class StatusWindow : public testing::RunningMonitor {
  protected:
    fs::path out = fs::path(TARNET_TEST_OUTPUT_DIR) / "screenshots";

    win32::HWND window() const { return desk.findTopLevel(kCaption); }
    win32::HWND control(int id) const { return win32::GetDlgItem(window(), id); }
    // Text of a control by its id, cut to 599 characters by the buffer. The buffer starts zeroed,
    // so if nothing is written to it the result is an empty string.
    std::string text(int id) const {
        char buffer[600] = {};
        win32::GetWindowText(control(id), buffer, sizeof buffer);
        return buffer;
    }
    // Screen coordinates including the frame. Tests compare differences such as bottom minus top,
    // since the window may stand anywhere.
    win32::RECT rect() const {
        win32::RECT r{};
        win32::GetWindowRect(window(), &r);
        return r;
    }
    // Puts a fixture applet into the temporary machine. The tests call it before run(), so that
    // the monitor finds the applet when it starts.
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
    // Ten samples at one-second steps cover the five-frame cycle twice.
    for (int i = 0; i < 10; ++i) {
        cpu.runFor(ms(1000));
        middles.push_back(parts.statusWindow()->anim().shown()[1]);
    }
    // The sampling may begin at any frame of the cycle, so the first five samples are compared
    // with the next five instead of a fixed sequence. That proves the period; the count below
    // proves that two of the five frames are the empty picture 3016.
    const std::vector<unsigned> cycle(middles.begin(), middles.begin() + 5);
    EXPECT_EQ(std::vector<unsigned>(middles.begin() + 5, middles.end()), cycle);
    EXPECT_EQ(std::count(cycle.begin(), cycle.end(), 3016u), 2);
    EXPECT_EQ(parts.statusWindow()->anim().shown()[0], 3011u);
}

// Percent signs in names from the air must reach the text unchanged. If a name were ever used as a
// printf-style format, "%Q" or "%C" would be taken as a conversion and the text would come out
// wrong.
TEST_F(StatusWindow, NamesFromTheAirShowAsTheyAre) {
    // The first word is the length in bytes, then come the characters, two to a word with the low
    // byte first: 0x2574 is 0x74 't' and 0x25 '%'. Five bytes end with the 'E' of 0x0045, so its
    // zero high byte does not count.
    seam.setWords(rid::CurrentSSID, {5, 0x2574, 0x2551, 0x0045});  // "t%Q%E"
    run(" /m");
    seam.queue.push_back(testing::reply({0x02, 0x54, 0x4E, 0xAA, 0x00, 0x01}, {.name = "AP%C"}));
    cpu.runFor(ms(3000));
    const std::string connected = text(1004);
    EXPECT_NE(connected.find("Verbunden mit Netzwerk\t: t%Q%E\n"), std::string::npos) << connected;
    EXPECT_NE(connected.find("Access Point-Name \t: AP%C\n"), std::string::npos) << connected;
    EXPECT_NE(connected.find("Kanal\t\t\t: 3\n"), std::string::npos) << connected;

    // The own network name in access-point mode goes in the same way.
    std::vector<uint16_t> info(14, 0);
    info[10] = 0xC200;
    seam.setWords(rid::DRVInfo, info);
    // Four bytes, again low byte first: 0x4E25 gives "%N" and 0x4125 gives "%A".
    seam.setWords(rid::OwnSSID, {4, 0x4E25, 0x4125});  // "%N%A"
    // A little over one second, so that at least one of the once-a-second refreshes falls after
    // the new words were set.
    cpu.runFor(ms(1100));
    EXPECT_NE(text(1004).find("Netzwerk : %N%A."), std::string::npos) << text(1004);
}

// Replies from another station must not replace the access point's name in the status text, even
// while that station is the current one of the link test.
TEST_F(StatusWindow, ATestAgainstAPeerLeavesTheAccessPointsName) {
    const Mac ap{0x02, 0x54, 0x4E, 0xAA, 0x00, 0x01}, peer{0x00, 0x60, 0x1D, 0x44, 0x55, 0x66};
    run(" /m");
    seam.queue.push_back(testing::reply(ap, {.name = "HB-Gateway"}));
    cpu.runFor(ms(3000));
    ASSERT_NE(text(1004).find("Access Point-Name \t: HB-Gateway\n"), std::string::npos)
        << text(1004);

    // The test against the peer, as the certification dialog runs it: its
    // own timer reads the queue with the peer as the current station; the
    // peer answers and the access point stays silent.
    LinkTest& test = parts.linkTest();
    // The test object is changed from within the simulated processor, as the monitor's own code
    // would do it, and not from the test's thread of control between runs.
    onCpu(
        [&] {
            test.station(1).mac = peer;
            test.setCurrentStation(1);
            test.SetTestState(TestRunning);
        },
        ms(10));
    // Forty rounds of one second, each with a new sequence number, so the monitor refreshes its
    // text many times while the peer alone answers.
    for (uint16_t s = 1; s <= 40; ++s) {
        onCpu(
            [&] {
                // Set again in each round, so that the queue is read with the peer as current
                // station whatever ran during the second before.
                test.setCurrentStation(1);
                seam.queue.push_back(testing::reply(peer, {.sequence = s, .name = "Messplatz"}));
                // The queue is read between opening and closing a session, and both stay in the
                // same step as the read.
                OpenSession(*parts.monitor());
                test.ReadMessageQueue();
                CloseSession(*parts.monitor());
            },
            ms(1000));
        // Checked after every round and stopping at the first failure; the message gives the
        // sequence number at which the wrong name appeared.
        ASSERT_EQ(text(1004).find("Messplatz"), std::string::npos) << s << text(1004);
    }
    // Without this the test could pass for the wrong reason: if no reply had been counted, the
    // peer's name would be missing from the text anyway.
    EXPECT_GT(test.station(1).received, 0u);
    // Each name is kept under its own address. The "?" is the fallback, so an unknown address
    // cannot pass for a known one.
    EXPECT_EQ(parts.names().Lookup(peer, "?"), "Messplatz");
    EXPECT_EQ(parts.names().Lookup(ap, "?"), "HB-Gateway");
}

// The strip adds its 50 pixels when it appears and gives them back when it goes. The refresh runs
// every second, so the growth must depend on the change and not on the warning being there.
TEST_F(StatusWindow, AWarningGrowsTheWindowOnceAndStaysOverTenRefreshes) {
    run(" /m");
    const win32::RECT before = rect();
    seam.setWords(rid::Warning, {0x1, 0});  // no power saving
    cpu.runFor(ms(1100));
    const win32::RECT grown = rect();
    EXPECT_EQ(grown.bottom - grown.top, before.bottom - before.top + 50);
    EXPECT_TRUE(win32::IsWindowVisible(control(1003)));
    EXPECT_NE(text(1003).find("Stromsparfunktion"), std::string::npos);
    // Ten more refreshes with the same warning. Growing at each of them would leave the window 500
    // pixels taller.
    cpu.runFor(ms(10000));
    EXPECT_EQ(rect().bottom - rect().top, grown.bottom - grown.top);
    // The first word keeps the warning set, so the strip goes because of the second word alone.
    seam.setWords(rid::Warning, {0x1, 0x20});  // bit 5 hides it
    cpu.runFor(ms(1100));
    EXPECT_EQ(rect().bottom - rect().top, before.bottom - before.top);
    EXPECT_FALSE(win32::IsWindowVisible(control(1003)));
}

// Minimizing destroys the window, and the position stored must be the one it had before. Windows
// moves a minimized window far off the screen, so coordinates taken too late would be useless at
// the next start.
TEST_F(StatusWindow, MinimizingClosesItAndSavesWhereItWas) {
    run(" /m");
    // SWP_NOSIZE makes the two zeros for width and height count for nothing; the window moves and
    // keeps its size.
    win32::SetWindowPos(window(), nullptr, 120, 90, 0, 0, win32::SWP_NOSIZE | win32::SWP_NOZORDER);
    cpu.runFor(ms(10));
    win32::ShowWindow(window(), win32::SW_MINIMIZE);
    cpu.runFor(ms(10));
    EXPECT_FALSE(window());
    EXPECT_FALSE(parts.windows().StatusWindowOpen());
    // Both expected values differ from zero, so a value that was not written cannot pass.
    uint32_t x = 0, y = 0;
    ReadRegDword(win32::HKEY_LOCAL_MACHINE, kMonitorKey, "Pos_x", x);
    ReadRegDword(win32::HKEY_LOCAL_MACHINE, kMonitorKey, "Pos_y", y);
    EXPECT_EQ(x, 120u);
    EXPECT_EQ(y, 90u);
}

// Two ways to end the monitor while the window is open: the broadcast that "/q" stands for, and
// the Quit command sent to the main window. Both must store the position before the window is
// gone.
TEST_F(StatusWindow, TheMonitorsEndSavesWhereItStood) {
    struct End {
        const char* name;
        std::function<void()> trigger;
    };
    const End ends[] = {
        {"/q",
         [] {
             // The registered message reaches a running monitor by broadcast and its lParam picks
             // the action: 3 ends it here, 1 brings up the status window in a later test.
             win32::PostMessage(win32::HWND_BROADCAST, win32::RegisterWindowMessage("SMKIV.EXE"),
                                kInstanceCommandWParam, 3);
         }},
        {"Beenden",
         [this] {
             win32::PostMessage(parts.monitor()->mainWindow, win32::WM_COMMAND, cmd::Quit, 0);
         }},
    };
    int x = 100;
    for (const End& end : ends) {
        // A different place each time, 120 and then 140, so the value stored by the first pass
        // cannot satisfy the second.
        x += 20;
        run(" /m");
        ASSERT_TRUE(window()) << end.name;
        win32::SetWindowPos(window(), nullptr, x, 70, 0, 0,
                            win32::SWP_NOSIZE | win32::SWP_NOZORDER);
        cpu.runFor(ms(10));
        end.trigger();
        // PostMessage returns before anything is handled, so the simulated clock must run for the
        // monitor to close down.
        cpu.runFor(ms(200));
        EXPECT_FALSE(window()) << end.name;
        uint32_t savedX = 0, savedY = 0;
        ReadRegDword(win32::HKEY_LOCAL_MACHINE, kMonitorKey, "Pos_x", savedX);
        ReadRegDword(win32::HKEY_LOCAL_MACHINE, kMonitorKey, "Pos_y", savedY);
        EXPECT_EQ(savedX, static_cast<uint32_t>(x)) << end.name;
        EXPECT_EQ(savedY, 70u) << end.name;
    }
}

TEST_F(StatusWindow, AnOffScreenPositionIsPulledBackOntoTheScreen) {
    // The registry holds an unsigned DWORD: -30000 is stored as 4294937296 and has to be read back
    // as a signed number to be seen as left of the screen.
    WriteRegDword(win32::HKEY_LOCAL_MACHINE, kMonitorKey, "Pos_x", static_cast<uint32_t>(-30000));
    WriteRegDword(win32::HKEY_LOCAL_MACHINE, kMonitorKey, "Pos_y", 100000);
    run(" /m");
    const win32::RECT r = rect();
    EXPECT_EQ(r.left, 0);
    // The whole window must fit, so the lower edge is checked against the screen height and the
    // upper edge against zero.
    EXPECT_LE(r.bottom, win32::GetSystemMetrics(win32::SM_CYSCREEN));
    EXPECT_GE(r.top, 0);
}

TEST_F(StatusWindow, ASecondStartBringsItUp) {
    run("");
    EXPECT_FALSE(window());
    win32::PostMessage(win32::HWND_BROADCAST, win32::RegisterWindowMessage("SMKIV.EXE"),
                       kInstanceCommandWParam, 1);
    cpu.runFor(ms(100));
    EXPECT_TRUE(window());
}

TEST_F(StatusWindow, ATrayClickOpensItAndTheRadioItemFollowsWithinATick) {
    run("");
    EXPECT_FALSE(window());
    // The owner of the tray icon is the window that receives its messages. at(0) throws if no icon
    // was added, which fails the test here.
    const win32::HWND tray = desk.trayIcons().at(0).owner;
    // A tray icon's callback carries the mouse message in lParam, so a click is played by posting
    // the button-up to the owner.
    win32::PostMessage(tray, kAdapterIconMessage, 0, win32::WM_LBUTTONUP);
    cpu.runFor(ms(100));
    ASSERT_TRUE(window());
    win32::HMENU bar = win32::GetMenu(window());
    // GetMenuState returns -1 when no item has the command id. The check is thus that the item
    // exists; the radio item changes its id between RadioOffStatus and RadioOnStatus with the
    // radio's state.
    EXPECT_NE(win32::GetMenuState(bar, cmd::RadioOffStatus, win32::MF_BYCOMMAND), win32::UINT(-1));
    std::vector<uint16_t> info(14, 0);
    info[10] = 0x8000;  // the radio switched off from outside
    seam.setWords(rid::DRVInfo, info);
    cpu.runFor(ms(1100));
    // The menu handle was taken before the change, so the item must be altered in the menu already
    // shown and not in a new one.
    EXPECT_NE(win32::GetMenuState(bar, cmd::RadioOnStatus, win32::MF_BYCOMMAND), win32::UINT(-1));
    // The help button names the state's page.
    win32::SendMessage(window(), win32::WM_COMMAND, 1033, 0);
    ASSERT_FALSE(desk.helpCalls().empty());
}

// On XP the window has neither the combo 1019 nor its label 1035 in view. The picture written next
// lets a person check the layout, and expectTextsFit checks the texts.
TEST_F(StatusWindow, OnXpTheComboIsHiddenAndTheProfilePopupGone) {
    run(" /m");
    EXPECT_FALSE(win32::IsWindowVisible(control(1019)));
    EXPECT_FALSE(win32::IsWindowVisible(control(1035)));
    // Qt needs an application object before fonts are measured or widgets drawn, so this comes
    // ahead of the rendering.
    ui::qt::offscreenApplication();
    fs::create_directories(out);
    const std::string path = (out / "status_xp_connected.png").string();
    ASSERT_TRUE(ui::qt::renderToPng(desk.snapshot(), window(), path));
    uitest::expectTextsFit(desk.snapshot(), window());
    // QImage is null when a file is missing or cannot be decoded, so this proves that a readable
    // picture was written.
    EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
}

// The applet names profile 2 as current while only profile 1 is stored. The combo must then show
// no selection instead of the wrong profile.
TEST_F(StatusWindow, ACurrentProfileNotListedSelectsNothingInTheCombo) {
    place("full", "qnkiv48b.cpl", Edition::Win2000);  // current profile 2
    // A profile counts as stored with its name in two places, the list of profiles and its own
    // key. The escape \xFC ends before the 'r', which is no hex digit.
    WriteRegString(win32::HKEY_LOCAL_MACHINE, kProfileStoreKey, "Config01", "B\xFCro");
    WriteRegString(win32::HKEY_LOCAL_MACHINE, profileKeyPath(1), kConfigName, "B\xFCro");
    run(" /m", ms(2500));
    ASSERT_TRUE(window());
    EXPECT_EQ(win32::SendMessage(control(1019), win32::CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(win32::SendMessage(control(1019), win32::CB_GETCURSEL, 0, 0), win32::CB_ERR);
}

TEST_F(StatusWindow, TheModemLineShowsWholeAboveTheCombo) {
    place("full", "qnkiv48b.cpl", Edition::Win2000);
    run(" /m");
    ASSERT_TRUE(window());
    onCpu(
        [&] {
            // The cast to a reference throws if the modem is not the inert one. The line is set by
            // hand and the text refreshed in the same step.
            dynamic_cast<testing::InertModem&>(parts.modem()).line = "Modem : Verbunden bei 9600";
            parts.windows().RefreshStatusText();
        },
        ms(10));
    const std::string shown = text(1004);
    // Five line breaks make six lines, and the modem line is the last, with no break after it.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 5) << shown;
    EXPECT_EQ(shown.substr(shown.rfind('\n') + 1), "Modem : Verbunden bei 9600");
    ui::qt::offscreenApplication();
    win32::RECT box{}, combo{}, label{};
    win32::GetWindowRect(control(1004), &box);
    win32::GetWindowRect(control(1019), &combo);
    win32::GetWindowRect(control(1035), &label);
    // The text box needs room for all six lines in the application's font. Its lower edge may
    // touch the combo and the label but not pass them, since a RECT's bottom lies just outside the
    // box.
    EXPECT_GE(box.bottom - box.top, 6 * QFontMetrics(QApplication::font()).lineSpacing());
    EXPECT_LE(box.bottom, combo.top);
    EXPECT_LE(box.bottom, label.top);
    fs::create_directories(out);
    const std::string path = (out / "status_2000_modem.png").string();
    ASSERT_TRUE(ui::qt::renderToPng(desk.snapshot(), window(), path));
}

TEST_F(StatusWindow, On2000TheComboListsTheProfilesBesideTheWarning) {
    place("full", "qnkiv48b.cpl", Edition::Win2000);  // current profile 2
    WriteRegString(win32::HKEY_LOCAL_MACHINE, kProfileStoreKey, "Config01", "B\xFCro");
    WriteRegString(win32::HKEY_LOCAL_MACHINE, profileKeyPath(1), kConfigName, "B\xFCro");
    WriteRegString(win32::HKEY_LOCAL_MACHINE, kProfileStoreKey, "Config02", "Heim");
    WriteRegString(win32::HKEY_LOCAL_MACHINE, profileKeyPath(2), kConfigName, "Heim");
    seam.setWords(rid::Warning, {0x2, 0});
    run(" /m", ms(2500));
    ASSERT_TRUE(window());
    EXPECT_TRUE(win32::IsWindowVisible(control(1019)));
    EXPECT_EQ(win32::SendMessage(control(1019), win32::CB_GETCOUNT, 0, 0), 2);
    // Indexes start at zero, so 1 is the second entry, profile 2, the one the applet names as
    // current.
    EXPECT_EQ(win32::SendMessage(control(1019), win32::CB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(win32::IsWindowVisible(control(1003)));
    ui::qt::offscreenApplication();
    fs::create_directories(out);
    const std::string path = (out / "status_2000_warning_profiles.png").string();
    ASSERT_TRUE(ui::qt::renderToPng(desk.snapshot(), window(), path));
    uitest::expectTextsFit(desk.snapshot(), window());
    EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
}

// The menu offers the item while the link is missing. The first tray click chooses it, which
// creates the link, and the second must find it gone.
TEST_F(StatusWindow, TheShortcutItemLeavesTheTrayMenuOnceItsLinkExists) {
    // The library as a firm that offers the item (switch 1514).
    const win32::HMODULE library = win32::LoadLibrary(testing::kResourceLibrary);
    ASSERT_NE(library, nullptr);
    static constexpr win32::StringEntry kOffered[] = {{1514, "TRUE"}};
    win32::ModuleResources offered;
    offered.strings = kOffered;
    offered.stringCount = std::size(kOffered);
    // Whatever the single string does not cover is still looked up in the library's own resources,
    // so the rest of the monitor's texts and menus stay as they were.
    offered.more = win32::resourcesOf(library);
    win32::registerModuleResources(library, &offered);
    WriteRegString(win32::HKEY_LOCAL_MACHINE, kMonitorKey, "StartupFolder", "C:\\Autostart");
    win32::CreateDirectory("C:\\Autostart", nullptr);

    std::vector<bool> offeredItem;
    // Called for each popup menu in place of a user: it notes whether the item is there and
    // chooses it if so, otherwise it answers 0 and chooses nothing.
    desk.setPopupMenuResponder([&](const ui::PopupMenuRecord& r) {
        const bool there =
            win32::GetMenuState(r.menu, cmd::Shortcut, win32::MF_BYCOMMAND) != win32::UINT(-1);
        offeredItem.push_back(there);
        return ui::Reply::press(there ? cmd::Shortcut : 0);
    });
    run("");
    ui::User user;
    const win32::HWND tray = desk.trayIcons().at(0).owner;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(user.clickTray(tray, kAdapterIconId, true));
        cpu.runFor(ms(500));
    }
    // The replacement is a local object, so it is withdrawn before the test returns and before the
    // library reference is given back.
    win32::registerModuleResources(library, nullptr);
    win32::FreeLibrary(library);
    EXPECT_EQ(offeredItem, (std::vector<bool>{true, false}));
    EXPECT_TRUE(win32::GetFileAttributes("C:\\Autostart\\norvex wireless networking Stelmon.lnk") !=
                win32::INVALID_FILE_ATTRIBUTES);
}

std::string appletCalls(const win32::testing::TempMachine& machine) {
    std::ifstream in(machine.dir() / "applet.log");
    std::string all, line;
    while (std::getline(in, line)) all += (all.empty() ? "" : " ") + line;
    fs::remove(machine.dir() / "applet.log");
    return all;
}

// Profiles 1 and 2 stored, the full applet answering 2 as the current one.
class StatusOn2000 : public StatusWindow {
  protected:
    void SetUp() override {
        // The base builds the machine and the registry that the following lines fill, so it has to
        // run first.
        StatusWindow::SetUp();
        testing::placeFixtureApplet(machine, "full", "qnkiv48b.cpl", Edition::Win2000);
        for (uint32_t n : {1u, 2u}) {
            const std::string name = n == 1 ? "B\xFCro" : "Heim";
            WriteRegString(win32::HKEY_LOCAL_MACHINE, kProfileStoreKey, profileValueName(n), name);
            WriteRegString(win32::HKEY_LOCAL_MACHINE, profileKeyPath(n), kConfigName, name);
        }
    }
    // Plays the notifications a combo sends to its dialog. CB_SETCURSEL sends none by itself, so
    // the selection is set first for the two end codes and the code is then sent by hand. Copying
    // an initializer_list does not copy its elements, so the spawned work must finish within the
    // run below, before the caller's list goes.
    void combo(std::initializer_list<win32::WORD> codes, int select) {
        cpu.spawn(
            [&, codes, select] {
                win32::HWND c = control(1019);
                for (win32::WORD code : codes) {
                    if (code == win32::CBN_SELENDOK || code == win32::CBN_SELENDCANCEL)
                        win32::SendMessage(c, win32::CB_SETCURSEL,
                                           static_cast<win32::WPARAM>(select), 0);
                    win32::SendMessage(window(), win32::WM_COMMAND, win32::MAKEWPARAM(1019, code),
                                       reinterpret_cast<win32::LPARAM>(c));
                }
            },
            {"user"});
        cpu.runFor(ms(50));
    }
};

// Without a dropped list a choice takes effect at once, as with the arrow keys. With the list
// dropped it waits for the close-up, and a cancel puts the former selection back. The applet's log
// shows which of these happened.
TEST_F(StatusOn2000, TheComboSwitchesAtOnceByKeyOnCloseUpFromTheListAndRestoresOnCancel) {
    run(" /m", ms(2500));
    ASSERT_TRUE(window());
    // Empties the log of the calls made during the start, so that the later checks see what the
    // combo caused.
    appletCalls(machine);
    combo({win32::CBN_SELENDOK}, 0);
    EXPECT_NE(appletCalls(machine).find("0201"), std::string::npos);

    combo({win32::CBN_DROPDOWN, win32::CBN_SELENDOK}, 0);
    EXPECT_EQ(appletCalls(machine).find("0201"), std::string::npos);  // not before close-up
    // Close-up alone does not touch the selection in the helper; the choice made in the step
    // before is what takes effect.
    combo({win32::CBN_CLOSEUP}, 0);
    EXPECT_NE(appletCalls(machine).find("0201"), std::string::npos);

    combo({win32::CBN_DROPDOWN, win32::CBN_SELENDCANCEL, win32::CBN_CLOSEUP}, 0);
    const std::string calls = appletCalls(machine);
    EXPECT_EQ(calls.find("0201"), std::string::npos);
    EXPECT_NE(calls.find("0600"), std::string::npos);
    // The helper had moved the selection to index 0 before the cancel. Index 1 is profile 2, which
    // the applet still names as current, so the combo has gone back to it.
    EXPECT_EQ(win32::SendMessage(control(1019), win32::CB_GETCURSEL, 0, 0), 1);
}

TEST_F(StatusOn2000, SlashDOpensTheEditorAtTheFirstTickAndEnds) {
    run(" /d", ms(3000));
    EXPECT_TRUE(desk.trayIcons().empty());  // the main window has ended
    // The three calls must follow each other directly and in this order, since the joined log is
    // searched for them as one string.
    EXPECT_NE(appletCalls(machine).find("0400 0401 0100"), std::string::npos);
}

// On 98 the profile combo shows in the status group box: the user's real
// clicks through the view reach it and the buttons below.
TEST_F(StatusWindow, On98TheComboAndTheButtonsTakeRealClicks) {
    // The Windows 98 applet has a file name of its own. The test builds on the plain fixture
    // because the other one places the Windows 2000 applet.
    place("full", "qnkiv48.cpl", Edition::Win98);
    for (uint32_t n : {1u, 2u}) {
        const std::string name = n == 1 ? "B\xFCro" : "Heim";
        WriteRegString(win32::HKEY_LOCAL_MACHINE, kProfileStoreKey, profileValueName(n), name);
        WriteRegString(win32::HKEY_LOCAL_MACHINE, profileKeyPath(n), kConfigName, name);
    }
    run(" /m", ms(2500));
    ASSERT_TRUE(window());
    ASSERT_TRUE(win32::IsWindowVisible(control(1019)));
    ui::qt::offscreenApplication();
    uitest::ViewProbe view(cpu, desk);
    view.settle();
    const win32::HWND top = window();
    for (int id : {1019, 1033, 2}) {
        SCOPED_TRACE(id);
        const QPoint centre = uitest::ViewProbe::centreOf(control(id));
        // The view names windows by 32-bit numbers, so the handle is cut to that width. The window
        // found at the centre must be the control itself; a group box lying over the combo would
        // show up here and take the clicks.
        EXPECT_EQ(view.windowAt(top, centre),
                  static_cast<uint32_t>(reinterpret_cast<uintptr_t>(control(id))));
    }
    appletCalls(machine);
    // The list dropped and closed without a choice: the profile shown stays.
    view.click(top, uitest::ViewProbe::centreOf(control(1019)));
    EXPECT_NE(appletCalls(machine).find("0600"), std::string::npos);
    view.click(top, uitest::ViewProbe::centreOf(control(1033)));
    EXPECT_FALSE(desk.helpCalls().empty());
    // Button 2 is the cancel id and closes the window, so it is clicked last.
    view.click(top, uitest::ViewProbe::centreOf(control(2)));
    EXPECT_FALSE(window());
}

TEST_F(StatusWindow, TheHelpButtonNamesTheStatesPage) {
    run(" /m");
    win32::SendMessage(window(), win32::WM_COMMAND, 1033, 0);
    ASSERT_FALSE(desk.helpCalls().empty());
    EXPECT_EQ(desk.helpCalls().back().data, 0x21025u);  // state 31, connected
}

// Tests the three pictures without a running monitor: the Monitor is built by hand on a fake seam.
// The resource library is loaded before the first picture is chosen and freed at the end.
TEST(StatusAnim, PicturesByKindAccessPointAndSwitch) {
    testing::BinFolder bin;
    win32::testing::TempMachine machine;
    testing::FakeSeam seam;
    testing::InertAreas later;
    Monitor m(seam, later);
    ASSERT_TRUE(LoadResourceLibrary(m, testing::kResourceLibrary));
    const HostOf<MonitorHost> host(m);
    const AccessPointState& ap = m.stations.accessPoint();
    struct Case {
        int kind, qualityClass;
        bool apAnswers, apIsModem;
        std::array<unsigned, 3> first;  // at phase 5
        unsigned thirdMiddle;           // two calls later, phase 7
    };
    const int green = QualityColour(3);
    // The middle picture moves with the phase, and for kind 9 its colour follows the quality
    // class. The third depends on the access point: in the last three rows just the two flags
    // differ, and the third picture goes from 3047 to 3010 for a modem and to the empty 3016 with
    // no answer.
    const Case cases[] = {
        {0, 0, false, false, {3016, 3015, 3016}, 3015},
        {1, 0, false, false, {3016, 3014, 3016}, 3014},
        {2, 0, false, false, {3011, 3016, 3011}, 3028 + 4},
        {3, 0, true, false, {3016, 3016, 3016}, 3016},
        {4, 0, true, false, {3011, 3016, 3016}, 3016},
        {5, 0, true, false, {3011, 3016, 3048}, 3016},
        {5, 0, true, true, {3011, 3016, 3049}, 3016},
        {9, 3, true, false, {3011, 3016, 3047}, static_cast<unsigned>(3028 + green)},
        {9, 3, true, true, {3011, 3016, 3010}, static_cast<unsigned>(3028 + green)},
        {9, 3, false, false, {3011, 3016, 3016}, static_cast<unsigned>(3028 + green)},
    };
    for (const Case& c : cases) {
        // A new object for each row, so that every row starts at the same phase.
        CStatusAnim anim;
        // There is no window behind it; the test reads the chosen pictures through shown().
        anim.AttachIcons(nullptr, 1025, 1214, 1215, 2);
        // The access point is shared by all rows, so both flags are set each time or one row would
        // leak into the next. The reference passed to Animate sees the change.
        m.stations.accessPoint().answers = c.apAnswers;
        m.stations.accessPoint().isModem = c.apIsModem;
        anim.Animate(host, ap, c.kind, c.qualityClass);
        const std::array<unsigned, 3> first = {anim.shown()[0], anim.shown()[1], anim.shown()[2]};
        EXPECT_EQ(first, c.first) << c.kind;
        anim.Animate(host, ap, c.kind, c.qualityClass);
        // The first call shows phase 5 and the second phase 6. This one must leave pictures and
        // phase alone, so the last call shows phase 7; had it counted, the middle picture would be
        // that of phase 8.
        anim.Animate(host, ap, 12, c.qualityClass);  // above 9: nothing changes
        anim.Animate(host, ap, c.kind, c.qualityClass);
        EXPECT_EQ(anim.shown()[1], c.thirdMiddle) << c.kind;
    }
    FreeResourceLibrary(m);
}

}  // namespace
}  // namespace monitor
