// What the user sees of the site monitor, rendered through the view
// offscreen: the table page with its bars and names, the network page and
// the AP names page.
#include <QImage>

#include "platform/ui/qt/font_cache_leaks.h"
#include "platform/ui/qt/offscreen.h"
#include "platform/ui/qt/view.h"
#include "platform/ui/snapshot.h"
#include "platform/ui/tests/text_fit.h"
#include "tests/site_on_machine.h"

namespace {

using namespace site_testing;

TEST(SiteMonitorScreenshot, TableNetworkAndNamesPages) {
    ui::qt::offscreenApplication();
    const fs::path out = fs::path(TARNET_TEST_OUTPUT_DIR) / "screenshots";
    fs::create_directories(out);
    SiteOnMachine t(win32::Edition::WinXP, siteScenario());
    t.start();
    t.openSheet();
    t.chooseColumn(3, 2);  // the names beside the bars
    t.chooseColumn(4, 7);  // and the signal in dBm
    auto shoot = [&](const std::string& name) {
        const std::string path = (out / name).string();
        ASSERT_TRUE(ui::qt::renderToPng(t.desk.snapshot(), t.sheet()->hwnd(), path));
        uitest::expectTextsFit(t.desk.snapshot(), t.sheet()->hwnd());
        const QImage img(QString::fromStdString(path));
        ASSERT_FALSE(img.isNull());
        EXPECT_GT(img.width(), 600);
    };
    shoot("site_monitor_table.png");

    // The names in column 1 as well: column 3 no longer fits and goes; the
    // dBm column takes its place alone, under its own header.
    t.chooseColumn(1, 2);
    ASSERT_EQ(t.boxes.size(), 1u);
    EXPECT_EQ(t.sheet()->tablePage().columnKinds(), (std::array<int, 7>{1, 2, 9, 0, 7, 0, 0}));
    const win32::HWND page = t.table();
    auto left = [&](win32::HWND h) {
        win32::RECT r{};
        win32::GetWindowRect(h, &r);
        win32::MapWindowPoints(nullptr, page, reinterpret_cast<win32::POINT*>(&r), 2);
        return r.left;
    };
    int previous = -1;
    for (int c = 0; c < 7; ++c) {
        const win32::HWND combo = win32::GetDlgItem(page, 1044 + c);
        const win32::HWND cell = t.sheet()->tablePage().cell(c, 0);
        if (win32::IsWindowVisible(cell)) {
            ASSERT_TRUE(win32::IsWindowVisible(combo)) << c;
            EXPECT_EQ(left(cell), left(combo)) << c;
        }
        if (!win32::IsWindowVisible(combo)) continue;
        EXPECT_GT(left(combo), previous) << c;  // no two headers at one place
        previous = left(combo);
    }
    EXPECT_FALSE(win32::IsWindowVisible(win32::GetDlgItem(page, 1047)));
    EXPECT_EQ(t.text(win32::GetDlgItem(page, 1048)), "Signal(dBm)");
    shoot("site_monitor_column_not_fitting.png");
    ASSERT_TRUE(t.user.clickTab(t.sheet()->hwnd(), 0));
    t.m.runFor(ms(600));
    shoot("site_monitor_networks.png");
    ASSERT_TRUE(t.user.clickTab(t.sheet()->hwnd(), 3));
    t.m.runFor(ms(600));
    shoot("site_monitor_names.png");
    t.closeSheet();
}

}  // namespace
