// What the user sees of the card check after a self-test that found the
// firmware faulty, rendered through the view offscreen.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "platform/ui/qt/font_cache_leaks.h"
#include "platform/ui/qt/offscreen.h"
#include "platform/ui/qt/view.h"
#include "platform/ui/snapshot.h"
#include "platform/ui/tests/text_fit.h"
#include "tests/card_check_machine.h"

namespace {

using namespace cardcheck;

// Renders the card check sheet as the user sees it after a self-test that the simulated card
// reports as faulty. The two faults are set before start(), and the sheet's own fields are checked
// before the picture is written, so a wrong result is not mistaken for a drawing problem.
TEST(CardCheckScreenshot, AfterACheckThatFoundTheFirmwareFaulty) {
    ui::qt::offscreenApplication();
    const std::filesystem::path out = std::filesystem::path(TARNET_TEST_OUTPUT_DIR) / "screenshots";
    std::filesystem::create_directories(out);
    machine::TestMachineOptions o = CardCheck::on(Edition::WinXP);
    CardCheck t(o);
    t.m.faults(1).selfTestResult = 0x0203;
    t.m.faults(1).selfTestDetail = 0x0001;
    t.start();
    t.openSheet();
    t.checkNow();
    ASSERT_EQ(t.field(1213), kNotOk);
    EXPECT_EQ(t.sheetItem(2004), "02544E063001");
    const std::string path = (out / "card_check_after_check.png").string();
    ASSERT_TRUE(ui::qt::renderToPng(t.desk.snapshot(), t.sheet(), path));
    uitest::expectTextsFit(t.desk.snapshot(), t.sheet());
    const QImage img(QString::fromStdString(path));
    ASSERT_FALSE(img.isNull());
    // Integer arithmetic makes 173 * 13 / 8 = 281, so the picture must be taller than 281 + 35 =
    // 316 pixels.
    EXPECT_GT(img.height(), 173 * 13 / 8 + 35);
}

}  // namespace
