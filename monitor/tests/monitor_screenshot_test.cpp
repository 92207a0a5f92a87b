// What the user sees of the monitor's start-up on XP with an unconfigured
// driver: the hint that the wireless settings live in Windows, rendered
// through the view offscreen.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "monitor/app.h"
#include "monitor/tests/fake_seam.h"
#include "monitor/tests/inert_areas.h"
#include "monitor/tests/program_folder.h"
#include "platform/sched/scheduler.h"
#include "platform/tests/temp_machine.h"
#include "platform/ui/codepage.h"
#include "platform/ui/desktop.h"
#include "platform/ui/qt/font_cache_leaks.h"
#include "platform/ui/qt/offscreen.h"
#include "platform/ui/qt/view.h"
#include "platform/ui/snapshot.h"

namespace monitor {
namespace {

// Starts the whole monitor as a task on the simulated clock, stops at its first message box and
// renders that box to a PNG without a screen. The seam's warning words are set before the start,
// because the program reads them on its way to the box. No responder is installed, so nothing here
// answers the box before the picture is taken.
class Screenshot : public ::testing::Test, private testing::BinFolder {
  protected:
    win32::testing::TempMachine machine;
    sched::Scheduler cpu;
    ui::Desktop desk;
    testing::FakeSeam seam;
    testing::InertAreas later;
    std::unique_ptr<StartServices> services = makeProcessStartServices();
    std::filesystem::path out = std::filesystem::path(TARNET_TEST_OUTPUT_DIR) / "screenshots";

    void SetUp() override {
        ui::qt::offscreenApplication();
        std::filesystem::create_directories(out);
    }
    // The spawned task holds seam, later and services by reference. Closing the desktop and
    // running the clock here, before the members are destroyed, lets it finish with all three in
    // place.
    ~Screenshot() override {
        desk.shutdown();
        cpu.runFor(sched::ms(1));
    }
};

TEST_F(Screenshot, XpHintForAnUnconfiguredDriver) {
    seam.healthyAdapter();
    seam.setWords(0x0823, {0, 0x2});
    cpu.spawn(
        [&] {
            RunStatusMonitor({testing::kProgram, testing::kProgram}, seam, later, *services);
        },
        {"ui"});
    cpu.runFor(sched::ms(300));
    // An ASSERT, since the next line takes the first box by index.
    ASSERT_EQ(desk.messageBoxes().size(), 1u);
    const ui::MessageBoxRecord& box = desk.messageBoxes()[0];
    EXPECT_NE(box.text.find("nicht mit dem Stelmon ge"), std::string::npos);
    EXPECT_EQ(box.caption, "SMKIV");
    const ui::Snapshot snap = desk.snapshot();
    const std::string path = (out / "monitor_xp_no_config.png").string();
    ASSERT_TRUE(ui::qt::renderToPng(snap, box.box, path));
    QImage img(QString::fromStdString(path));
    ASSERT_FALSE(img.isNull());
    EXPECT_GT(img.height(), 150);  // a dozen lines of text
}

}  // namespace
}  // namespace monitor
