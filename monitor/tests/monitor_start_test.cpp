// The program's start, second start, main window and end, driven by a
// scripted user on the simulated clock with a scripted seam.
#include <gtest/gtest.h>

#include "monitor/app.h"
#include "monitor/main_window.h"
#include "monitor/tests/desk_fixture.h"
#include "monitor/tests/fake_seam.h"
#include "monitor/tests/inert_areas.h"
#include "monitor/tests/program_folder.h"
#include "platform/sched/scheduler.h"
#include "platform/tests/temp_machine.h"
#include "platform/ui/desktop.h"
#include "platform/ui/shell.h"
#include "platform/ui/user.h"
#include "platform/ui/user32.h"

namespace monitor {
namespace {

using sched::ms;
using testing::FakeSeam;

using testing::BinFolder;
using testing::kProgram;

// Starts the monitor as a task with a chosen command line, moves the simulated clock on and judges
// it by its exit code, message boxes, tray icon and the calls that arrive in the seam and the
// areas. Start prepares a healthy adapter and answers every box with OK; the wrapper here makes
// only the socket start-up fail and passes the mutex calls on. An exit code of -1 means the task
// is still running, so a test that keeps the code in a local has to end the monitor before it
// returns.
class FailingSockets final : public StartServices {
  public:
    explicit FailingSockets(StartServices& inner) : inner_(inner) {}
    win32::HANDLE CreateMutex(const std::string& n, bool& e) override {
        return inner_.CreateMutex(n, e);
    }
    void ReleaseMutex(win32::HANDLE h) override { inner_.ReleaseMutex(h); }
    void CloseMutex(win32::HANDLE h) override {
        ++closed;
        inner_.CloseMutex(h);
    }
    int WSAStartup() override { return 10091; }
    int closed = 0;

  private:
    StartServices& inner_;
};

// The status window's, the XP page's and the editor's calls, counted.
class RecordingAreas final : public testing::InertAreas {
  public:
    // The base is given pointers to this object's own members, so it must stay where it is: a copy
    // would still point into the original.
    RecordingAreas() {
        launcherInPlace = &launcher_;
        windowsInPlace = &windows_;
    }
    int statusWindows() const { return windows_.statusWindows; }
    int wirelessPages() const { return launcher_.wirelessPages; }
    int editorCommands() const { return launcher_.editorCommands; }

  private:
    struct : testing::InertLauncher {
        int wirelessPages = 0, editorCommands = 0;
        // The comma counts the call and then returns 1, whatever the count has reached.
        int OpenWirelessProperties() override { return ++wirelessPages, 1; }
        uint32_t SendAppletCommand(uint32_t code) override {
            // Only command 0x100 is counted; other codes get the same 0 and leave no trace.
            if (code == 0x100) ++editorCommands;
            return 0;
        }
    } launcher_;
    struct : testing::InertWindows {
        int statusWindows = 0;
        void ShowStatusWindow() override { ++statusWindows; }
    } windows_;
};

class Start : public testing::DeskFixture {
  protected:
    RecordingAreas later;
    std::unique_ptr<StartServices> services = makeProcessStartServices();
    // The exit code of a monitor still running when the test body ends.
    int lateCode = -1;

    void SetUp() override {
        // Pressing OK on each box keeps a message from holding up the start, while the box is
        // still recorded for the checks.
        seam.healthyAdapter();
        desk.setMessageBoxResponder(
            [](const ui::MessageBoxRecord&) { return ui::Reply::press(win32::IDOK); });
    }
    // later, services and lateCode are destroyed before the base class's destructor runs, and a
    // monitor still running uses them. The desk is therefore closed here.
    ~Start() override { closeDesk(); }
    // Only queues the start; nothing happens until the caller moves the clock. The two strings are
    // copied into the task because callers pass temporaries, but s and out are the caller's own
    // objects and have to outlive the task.
    int run(const std::string& commandLine, const std::string& module, StartServices& s, int& out) {
        out = -1;
        cpu.spawn(
            [&, commandLine, module] {
                out = RunStatusMonitor({commandLine, module}, seam, later, s);
            },
            {"ui"});
        return 0;
    }
    // Null while there is no icon, so let the first tick pass before posting messages to it.
    win32::HWND trayOwner() const {
        const auto icons = desk.trayIcons();
        return icons.empty() ? nullptr : icons[0].owner;
    }
};

TEST_F(Start, LibraryMissingEndsWithItsMessageAndCodeOne) {
    int code = 0;
    run("x", "C:\\Programme\\SMKIV", *services, code);
    cpu.runFor(ms(100));
    EXPECT_EQ(code, 1);
    ASSERT_FALSE(desk.messageBoxes().empty());
    EXPECT_EQ(desk.messageBoxes().back().text, "smkiv.dll not found");
}

// The mutex exists by the time the sockets fail, so this early way out has to close it too, and
// exactly once.
TEST_F(Start, SocketsFailingShowTheirTextAndReleaseTheMutex) {
    FailingSockets failing(*services);
    int code = 0;
    run(kProgram, kProgram, failing, code);
    cpu.runFor(ms(100));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(desk.messageBoxes().back().text, "Fehler bei Windows-Socket-Initialisierung");
    EXPECT_EQ(failing.closed, 1);
}

// The longer wait of 500 ms leaves time to reach the timer, which is set up later than the library
// and the sockets.
TEST_F(Start, TimerFailingEndsWithCodeOne) {
    desk.setTimersFail(true);
    int code = 0;
    run(kProgram, kProgram, *services, code);
    cpu.runFor(ms(500));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(desk.messageBoxes().back().text, "Fehler bei Windows-Ressource");
}

TEST_F(Start, TrayFromTheFirstTickEscapeKeepsItQuitEndsWithZero) {
    int code = -1;
    run(kProgram, kProgram, *services, code);
    // The icon is not there at 50 ms and is at 150 ms: it comes with the first tick, not with the
    // window.
    cpu.runFor(ms(50));
    EXPECT_TRUE(desk.trayIcons().empty());
    cpu.runFor(ms(100));
    ASSERT_EQ(desk.trayIcons().size(), 1u);
    EXPECT_EQ(desk.trayIcons()[0].tip, "norvex wireless networking - Funkverbindung: Hervorragend");
    const win32::HWND owner = trayOwner();
    EXPECT_FALSE(win32::IsWindowVisible(owner));
    // IDCANCEL is what a dialog receives for Escape. The exit code staying at -1 shows that it
    // does not end the program.
    win32::PostMessage(owner, win32::WM_COMMAND, win32::IDCANCEL, 0);
    cpu.runFor(ms(1500));
    EXPECT_EQ(code, -1);

    // The menu can only be examined while it is open, so the checks sit in the responder. If the
    // menu never opened, Quit would not be chosen either and the exit code below would give it
    // away. GetMenuState returns -1 for an item that does not exist.
    desk.setPopupMenuResponder([](const ui::PopupMenuRecord& r) {
        EXPECT_EQ(win32::GetMenuState(r.menu, cmd::Certification, win32::MF_BYCOMMAND),
                  win32::UINT(-1));
        EXPECT_EQ(win32::GetMenuState(r.menu, cmd::Shortcut, win32::MF_BYCOMMAND), win32::UINT(-1));
        char text[64] = {};
        win32::GetMenuString(r.menu, cmd::StatusWindow, text, sizeof text, win32::MF_BYCOMMAND);
        EXPECT_STREQ(text, "Stelmon &starten");
        EXPECT_NE(win32::GetMenuState(r.menu, cmd::RadioOffTray, win32::MF_BYCOMMAND),
                  win32::UINT(-1));
        for (int i = 0; i < win32::GetMenuItemCount(r.menu); ++i) {
            win32::GetMenuString(r.menu, i, text, sizeof text, win32::MF_BYPOSITION);
            EXPECT_STRNE(text, "&HB-Modem");
        }
        return ui::Reply::press(cmd::Quit);
    });
    ASSERT_TRUE(user.clickTray(owner, kAdapterIconId, true));
    cpu.runFor(ms(500));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(desk.trayIcons().empty());
}

// The first monitor keeps running while each further start returns 0 within 50 ms. Both share
// later, so a count of 1 means that one of them acted and not both.
TEST_F(Start, SecondStartsPostTheirCommandAndEnd) {
    struct Case {
        const char* args;
        win32::LPARAM lParam;
    };
    const Case cases[] = {{"", 1}, {" /d", 2}, {" /q", 3}, {" /D /Q", 2}};
    int first = -1;
    run(kProgram, kProgram, *services, first);
    cpu.runFor(ms(300));
    const win32::HWND owner = trayOwner();
    ASSERT_NE(owner, nullptr);
    for (const Case& c : cases) {
        int second = -1;
        run(std::string(kProgram) + c.args, kProgram, *services, second);
        cpu.runFor(ms(50));
        EXPECT_EQ(second, 0) << c.args;
        if (c.lParam == 3) break;
    }
    cpu.runFor(ms(300));
    EXPECT_EQ(first, 0);  // "/q" ended the first
    EXPECT_TRUE(desk.trayIcons().empty());
    EXPECT_EQ(later.statusWindows(), 1);  // lParam 1
    EXPECT_EQ(later.wirelessPages(), 1);  // lParam 2 on XP
}

// Exit code and message are independent of each other: SMNOEXP reports a problem and runs on all
// the same. SMNEW is reported under a name with \"nls\" added, W32PLAIN.DLL under the name it was
// given.
TEST_F(Start, ResourceLibrariesByNameAndVersion) {
    struct Case {
        const char* program;
        int exitCode;  // -1: still running
        const char* message;
    };
    const Case cases[] = {
        {"C:\\Program Files\\Tarnet\\SMNEW", 1, "smnewnls.dll not compatible"},
        {"C:\\Program Files\\Tarnet\\W32PLAIN.DLL", 1, "w32plain.dll not compatible"},
        {"C:\\Program Files\\Tarnet\\SMPATCH", -1, nullptr},
        {"C:\\Program Files\\Tarnet\\SMFALLBACK", -1, nullptr},
        {"C:\\Program Files\\Tarnet\\SMNOEXP", -1, "dll problem 127"},
    };
    for (const Case& c : cases) {
        // The boxes of earlier cases stay in the list, so the old size is also the index of this
        // case's first box.
        const size_t boxes = desk.messageBoxes().size();
        int code = -2;
        run(c.program, c.program, *services, code);
        cpu.runFor(ms(300));
        EXPECT_EQ(code, c.exitCode) << c.program;
        if (c.message) {
            ASSERT_GT(desk.messageBoxes().size(), boxes) << c.program;
            EXPECT_EQ(desk.messageBoxes()[boxes].text, c.message);
        } else {
            EXPECT_EQ(desk.messageBoxes().size(), boxes) << c.program;
        }
        // A monitor still running would take the next case for a second start, and it writes to a
        // code that goes out of scope here. The \"/q\" reaches it although it is sent under
        // another program's name.
        if (code == -1) {
            int quit = -1;
            run(std::string(kProgram) + " /q", kProgram, *services, quit);
            cpu.runFor(ms(300));
            EXPECT_EQ(code, 0) << c.program;
        }
    }
}

TEST_F(Start, ASecondFirmsProductCodeIsTriedBeforeTheFirst) {
    seam.connectResult = 5;  // no adapter answers either code
    int code = -1;
    run("C:\\Program Files\\Tarnet\\SMOEM2", "C:\\Program Files\\Tarnet\\SMOEM2", *services, code);
    cpu.runFor(ms(1500));
    std::vector<std::string> connects;
    // Later polls connect again and lengthen the log, so only the first two connects are kept for
    // the order.
    for (const std::string& call : seam.calls)
        if (call.rfind("connect ", 0) == 0 && connects.size() < 2) connects.push_back(call);
    EXPECT_EQ(connects, (std::vector<std::string>{"connect abc", "connect kiv"}));
    int quit = -1;
    run("C:\\Program Files\\Tarnet\\SMOEM2 /q", "C:\\Program Files\\Tarnet\\SMOEM2", *services,
        quit);
    cpu.runFor(ms(300));
    EXPECT_EQ(code, 0);
}

TEST_F(Start, WithoutTheIdentityTableXpFindsNoAdapter) {
    // run always passes the fixture's seam, so this test spawns the monitor itself with the real
    // library seam. That seam is a local, which is why the monitor is ended below before the test
    // returns.
    auto library = makeLibrarySeam();
    int code = -1;
    cpu.spawn(
        [&] {
            code = RunStatusMonitor({kProgram, "C:\\Program Files\\Tarnet\\SMNOEXP"}, *library,
                                    later, *services);
        },
        {"ui"});
    cpu.runFor(ms(300));
    ASSERT_FALSE(desk.trayIcons().empty());
    EXPECT_EQ(desk.trayIcons()[0].tip,
              "norvex wireless networking - Es wurde keine Funknetzwerkkarte g");  // cut to 63
    int quit = -1;
    run(std::string(kProgram) + " /q", kProgram, *services, quit);
    cpu.runFor(ms(300));
    EXPECT_EQ(code, 0);
}

TEST_F(Start, WarningsBlinkEveryFourthTickAndTheXpPromptShowsOnce) {
    seam.setWords(0x0823, {0, 0x80});  // a warning no state stands for
    run(kProgram, kProgram, *services, lateCode);
    std::vector<bool> exclamation;
    const win32::HICON bang = win32::LoadIcon(nullptr, win32::IDI_EXCLAMATION);
    for (int tick = 0; tick < 8; ++tick) {
        // The first 150 ms reach just past the first tick; steps of one second then land just past
        // each following one, giving one sample a tick.
        cpu.runFor(ms(tick == 0 ? 150 : 1000));
        ASSERT_FALSE(desk.trayIcons().empty());
        // LoadIcon returns the same shared handle for a system icon each time, so comparing
        // handles is enough.
        exclamation.push_back(desk.trayIcons()[0].icon == bang);
        EXPECT_EQ(desk.trayIcons()[0].tip,
                  "norvex wireless networking - Funkverbindung: Hervorragend + WAR");  // cut to 63
    }
    EXPECT_EQ(exclamation,
              (std::vector<bool>{false, false, false, true, false, false, false, true}));

    const size_t boxes = desk.messageBoxes().size();
    seam.setWords(0x0823, {0, 0x2});  // not configured
    // Several polls see the warning in these five seconds, but the box may come only once, and on
    // XP no editor command goes with it.
    cpu.runFor(ms(5000));
    ASSERT_EQ(desk.messageBoxes().size(), boxes + 1);
    EXPECT_NE(desk.messageBoxes().back().text.find("nicht mit dem Stelmon ge"), std::string::npos);
    EXPECT_EQ(later.editorCommands(), 0);
}

TEST_F(Start, SuspendStopsThePollResumeRestartsItAfterThreeSeconds) {
    // Still running at the end: its exit code outlives the test body.
    run(kProgram, kProgram, *services, lateCode);
    cpu.runFor(ms(300));
    const win32::HWND owner = trayOwner();
    win32::PostMessage(owner, win32::WM_POWERBROADCAST, win32::PBT_APMQUERYSUSPEND, 0);
    cpu.runFor(ms(10));
    // Record 0x0826, 2086 in the log, is read once a poll, so its count serves as a count of
    // polls.
    const size_t gets = seam.count("get 2086");
    cpu.runFor(ms(5000));
    EXPECT_EQ(seam.count("get 2086"), gets);
    win32::PostMessage(owner, win32::WM_POWERBROADCAST, win32::PBT_APMRESUMESUSPEND, 0);
    // The next poll has not come 3.9 seconds after the resume and has come at 4.1.
    cpu.runFor(ms(3900));
    EXPECT_EQ(seam.count("get 2086"), gets);
    cpu.runFor(ms(200));
    EXPECT_EQ(seam.count("get 2086"), gets + 1);
}

TEST_F(Start, HelpGoesToTheLastCandidateWithItsContext) {
    // Still running at the end: its exit code outlives the test body.
    run(kProgram, kProgram, *services, lateCode);
    cpu.runFor(ms(300));
    // Posting the command straight to the icon's owner saves opening the menu.
    win32::PostMessage(trayOwner(), win32::WM_COMMAND, cmd::HelpTray, 0);
    cpu.runFor(ms(10));
    ASSERT_FALSE(desk.helpCalls().empty());
    EXPECT_EQ(desk.helpCalls()[0].file, "C:\\Program Files\\Tarnet\\smrvx.hlp");
    EXPECT_EQ(desk.helpCalls()[0].command, win32::HELP_CONTEXT);
    EXPECT_EQ(desk.helpCalls()[0].data, 0x21000u);
}

}  // namespace
}  // namespace monitor
