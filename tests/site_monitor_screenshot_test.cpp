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
    ASSERT_TRUE(t.user.clickTab(t.sheet()->hwnd(), 0));
    t.m.runFor(ms(600));
    shoot("site_monitor_networks.png");
    ASSERT_TRUE(t.user.clickTab(t.sheet()->hwnd(), 3));
    t.m.runFor(ms(600));
    shoot("site_monitor_names.png");
    t.closeSheet();
}

}  // namespace
