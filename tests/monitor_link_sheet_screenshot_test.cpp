// What the user sees of the link test sheet on XP, rendered through the view
// offscreen: the results with their bars, and the history as lines and as
// range bars after the signal fell, the link went and came back.
#include <QImage>

#include "platform/ui/qt/font_cache_leaks.h"
#include "platform/ui/qt/offscreen.h"
#include "platform/ui/qt/view.h"
#include "platform/ui/snapshot.h"
#include "platform/ui/tests/text_fit.h"
#include "tests/link_sheet_machine.h"

namespace {

using namespace linksheet_test;

class LinkSheetScreenshot : public ::testing::Test, public LinkSheetMachine {
  protected:
    std::filesystem::path out = std::filesystem::path(TARNET_TEST_OUTPUT_DIR) / "screenshots";

    void SetUp() override {
        ui::qt::offscreenApplication();
        std::filesystem::create_directories(out);
    }
    // The sheet as a PNG; its size for a check.
    QImage shoot(const std::string& name) {
        const std::string path = (out / name).string();
        EXPECT_TRUE(ui::qt::renderToPng(desk.snapshot(), window, path));
        uitest::expectTextsFit(desk.snapshot(), window);
        return QImage(QString::fromStdString(path));
    }
    // Pixels of about this colour (the view blends a little).
    static int pixelsOf(const QImage& img, QRgb colour) {
        auto near = [](int a, int b) { return a - b < 48 && b - a < 48; };
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                n += near(qRed(p), qRed(colour)) && near(qGreen(p), qGreen(colour)) &&
                     near(qBlue(p), qBlue(colour));
            }
        return n;
    }
};

TEST_F(LinkSheetScreenshot, ResultsWithBarsAndHistoryWithLinesAndRangeBars) {
    sim::air::Scenario s = sim::air::defaultScenario();
    // The signal wobbles, falls at 30 s, and the link goes for a while.
    for (int i = 0; i < 100; ++i) {
        const uint16_t base = i < 50 ? 110 : 80;
        s.timeline.push_back({seconds(5) + ms(600) * i, "Tarnet-AP-1", K::Signal,
                              static_cast<uint16_t>(base + (i % 3) * 6)});
    }
    s.timeline.push_back({seconds(40), "Tarnet-AP-1", K::Rate, 55});
    s.timeline.push_back({seconds(45), "Tarnet-AP-1", K::OutOfRange, 0});
    s.timeline.push_back({seconds(50), "Tarnet-AP-1", K::InRange, 0});
    start(win32::Edition::WinXP, s);
    waitForPort(4);
    openSheet();
    settle(seconds(40));
    const QImage results = shoot("link_results.png");
    ASSERT_FALSE(results.isNull());
    EXPECT_GT(pixelsOf(results, qRgb(0, 255, 0)), 100);  // the signal-to-noise bars

    clickTab(1);
    ASSERT_TRUE(user.chooseComboItem(win32::GetDlgItem(sheet->historyPage().hwnd(), 1039), 1));
    settle(seconds(20));
    const QImage lines = shoot("link_history_lines.png");
    ASSERT_FALSE(lines.isNull());
    EXPECT_GT(pixelsOf(lines, qRgb(255, 0, 0)), 100);  // the dotted bound lines

    ASSERT_TRUE(user.chooseComboItem(win32::GetDlgItem(sheet->historyPage().hwnd(), 1039), 3));
    settle(ms(1100));
    const QImage bars = shoot("link_history_bars.png");
    ASSERT_FALSE(bars.isNull());
    EXPECT_GT(pixelsOf(bars, qRgb(0, 255, 0)), 200);
}

}  // namespace
