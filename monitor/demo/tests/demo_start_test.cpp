// SMKIV "/s" in-process on a machine without a driver: the sample demo.ini
// brings a connected tray icon, a CardStatus line written meanwhile shows at
// the next poll, and without the file demo mode stays off.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "monitor/app.h"
#include "monitor/main_window.h"
#include "monitor/monitor_areas.h"
#include "monitor/tests/fake_seam.h"
#include "monitor/tests/program_folder.h"
#include "platform/sched/scheduler.h"
#include "platform/tests/temp_machine.h"
#include "platform/ui/desktop.h"
#include "platform/ui/user32.h"

namespace monitor {
namespace {

namespace fs = std::filesystem;
using sched::ms;

// Fixture that runs the monitor as a task of a simulated scheduler and reads what it shows from
// the simulated desktop's tray icons. Members are destroyed in reverse order, so the machine with
// its folder outlives the scheduler and the desktop.
class DemoStart : public ::testing::Test, private testing::BinFolder {
  protected:
    win32::testing::TempMachine machine;
    sched::Scheduler cpu;
    ui::Desktop desk;
    testing::FakeSeam noDriver;
    MonitorAreas later;
    std::unique_ptr<StartServices> services = makeProcessStartServices();
    fs::path folder = machine.root() / "machine/c/Demo";
    int code = -1;

    // The working directory is the folder a test copies demo.ini into. Message boxes are answered
    // with OK, so none of them keeps the monitor waiting.
    DemoStart() {
        fs::create_directories(folder);
        fs::current_path(folder);
        noDriver.connectResult = 66;
        desk.setMessageBoxResponder(
            [](const ui::MessageBoxRecord&) { return ui::Reply::press(win32::IDOK); });
    }
    // Quit goes to each icon's owner first and gets 500 ms of scheduler time, because the task
    // holds references to members that are about to be destroyed.
    ~DemoStart() override {
        for (const auto& icon : desk.trayIcons())
            win32::PostMessage(icon.owner, win32::WM_COMMAND, cmd::Quit, 0);
        cpu.runFor(ms(500));
        desk.shutdown();
        cpu.runFor(ms(1));
    }
    void start() {
        const std::string line = std::string(testing::kProgram) + " /s";
        // The line is captured by value since the task may run after start() has returned.
        cpu.spawn(
            [&, line] {
                code = RunStatusMonitor({line, testing::kProgram}, noDriver, later, *services);
            },
            {"ui"});
    }
    std::string tip() const {
        const auto icons = desk.trayIcons();
        // Without an icon the tip is empty, so a comparison fails instead of indexing an empty
        // list.
        return icons.empty() ? std::string() : icons[0].tip;
    }
};

TEST_F(DemoStart, SampleFileBringsAConnectedLinkAndCardStatusShowsNoDriver) {
    fs::copy_file(TARNET_DEMO_INI, folder / "demo.ini");
    start();
    cpu.runFor(ms(3500));
    EXPECT_EQ(tip(), "norvex wireless networking - Funkverbindung: Hervorragend");
    // No connect call reached the fake driver, so the connected text above came from the
    // simulator.
    EXPECT_EQ(noDriver.count("connect kiv"), 0u);

    // The temporary stream closes at the end of the statement, so the line is in the file before
    // the scheduler runs on.
    std::ofstream(folder / "demo.ini", std::ios::app) << "CardStatus,1\n";
    cpu.runFor(ms(1000));
    // 66 from the simulated connect: the no-driver text of the poll.
    EXPECT_EQ(tip(), "norvex wireless networking - Es wurde kein Treiber f\xFCr eine Fun");
}

TEST_F(DemoStart, WithoutTheFileTheDriverIsAsked) {
    start();
    cpu.runFor(ms(1500));
    EXPECT_GT(noDriver.count("connect kiv"), 0u);
}

}  // namespace
}  // namespace monitor
