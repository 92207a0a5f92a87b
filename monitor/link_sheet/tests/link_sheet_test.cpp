// The link test sheet on a scripted adapter: a failed test frame does not
// stop the sheet, the tips follow the replies and losses, and the history
// graphs keep every value inside their plot.
#include "monitor/link_sheet/link_sheet.h"

#include <gtest/gtest.h>

#include <memory>

#include "monitor/link_sheet/history_plot.h"
#include "monitor/link_sheet/link_results.h"
#include "monitor/tests/log_fixture.h"
#include "platform/ui/user32.h"

namespace monitor {
namespace {

using sched::ms;

class LinkSheet : public testing::LogFixture {
  protected:
    std::unique_ptr<Clinksheet> sheet;

    ~LinkSheet() override {
        desk.shutdown();
        cpu.runFor(ms(1));
    }
    void open() {
        cpu.spawn(
            [this] {
                sheet = std::make_unique<Clinksheet>(toolHost, parts.linkTest(), nullptr);
                sheet->doModal();
            },
            {"ui"});
        cpu.runFor(ms(50));
        ASSERT_TRUE(sheet && sheet->hwnd());
    }
};

TEST_F(LinkSheet, AFailedTestFrameStillRestartsTheTimer) {
    open();
    ASSERT_EQ(parts.linkTest().GetTestState(), TestRunning);
    seam.diagResult = 1;  // every frame refused
    const size_t before = seam.count("diag");
    cpu.runFor(ms(2000));
    // One attempt per 250 ms tick, none of them counted as sent.
    EXPECT_GE(seam.count("diag") - before, 7u);
    EXPECT_EQ(parts.linkTest().current().sent, 0u);
    seam.diagResult = 0;
    cpu.runFor(ms(1000));
    EXPECT_GE(parts.linkTest().current().sent, 3u);
}

TEST_F(LinkSheet, StationCaptionsAndNamesTakeTheirPlaces) {
    open();
    const struct {
        int id;
        win32::RECT at;  // client pixels
    } rows[] = {
        {2001, {100, 3, 180, 18}},
        {2004, {180, 3, 380, 18}},
        {2002, {100, 18, 180, 33}},
        {2005, {180, 18, 380, 33}},
    };
    for (const auto& row : rows) {
        win32::RECT r{};
        win32::GetWindowRect(win32::GetDlgItem(sheet->hwnd(), row.id), &r);
        win32::MapWindowPoints(nullptr, sheet->hwnd(), reinterpret_cast<win32::POINT*>(&r), 2);
        EXPECT_EQ(r.left, row.at.left) << row.id;
        EXPECT_EQ(r.top, row.at.top) << row.id;
        EXPECT_EQ(r.right, row.at.right) << row.id;
        EXPECT_EQ(r.bottom, row.at.bottom) << row.id;
    }
}

TEST_F(LinkSheet, WithoutATimerItSaysSoAndTheProgramEnds) {
    desk.setMessageBoxResponder(
        [](const ui::MessageBoxRecord&) { return ui::Reply::press(win32::IDOK); });
    desk.setTimersFail(true);
    bool ended = false;
    cpu.spawn(
        [&] {
            sheet = std::make_unique<Clinksheet>(toolHost, parts.linkTest(), nullptr);
            sheet->doModal();
            ended = true;
        },
        {"ui"});
    cpu.runFor(ms(500));
    ASSERT_EQ(desk.messageBoxes().size(), 1u);
    EXPECT_EQ(desk.messageBoxes()[0].text, "Fehler bei Windows-Ressource");
    EXPECT_TRUE(desk.messageBoxes()[0].style & win32::MB_ICONSTOP);
    EXPECT_TRUE(ended);
}

TEST(LinkTips, ContextByRepliesLossesAndClass) {
    struct Case {
        bool replySeen;
        uint32_t sent, lost;
        uint16_t overallClass;
        win32::UINT context;
    } cases[] = {
        {false, 100, 0, 1, 0x21205},  // no replies
        {true, 100, 3, 1, 0x21206},   // more than 2 % lost
        {true, 100, 2, 2, 0x21202},   // 2 % is no loss yet
        {true, 0, 0, 3, 0x21203},     // nothing sent since the reset: no loss
        {true, 0, 5, 4, 0x21204},    {true, 10, 0, 1, 0x21201},
        {true, 10, 0, 0, 0},  // no class: no help
        {true, 10, 0, 5, 0},
    };
    for (const Case& c : cases) {
        LinkTestStation s;
        s.sent = c.sent;
        s.lost = c.lost;
        s.overallClass = c.overallClass;
        EXPECT_EQ(LinkTipsContext(c.replySeen, s), c.context)
            << c.replySeen << " " << c.sent << " " << c.lost << " " << c.overallClass;
    }
}

TEST(HistoryPlot, GeometryOfThePartAndValuesBeyondTheScaleStayInside) {
    const PlotGeometry db = PlotGeometry::of(246, 214, 0);
    EXPECT_EQ(db.plot.left, 5);
    EXPECT_EQ(db.plot.top, 1);
    EXPECT_EQ(db.plot.right, 245);
    EXPECT_EQ(db.column, 4);
    EXPECT_EQ(db.bound1, 8 * 214 / 110 - 1);
    EXPECT_EQ(db.bound2, 100 * 214 / 110 + 1);
    EXPECT_EQ(db.columnX(0), 244);
    EXPECT_EQ(db.columnX(59), 244 - 59 * 4);
    EXPECT_GE(db.plot.right - 60 * db.column, db.plot.left);  // the oldest bar
    EXPECT_EQ(db.lineY(40), 60 * 214 / 110);
    const PlotGeometry dbm = PlotGeometry::of(246, 214, 1);
    EXPECT_EQ(dbm.lineY(100), 49 * 214 / 110);
    EXPECT_EQ(dbm.barY(100), (102 - 53) * 214 / 110);
    // A distance above 100 dB or a level above the top would lie above
    // the control; a level below the bottom under it.
    for (unsigned v : {101u, 150u, 254u}) {
        EXPECT_EQ(db.lineY(v), db.plot.top) << v;
        EXPECT_EQ(db.barY(v + 2), db.plot.top) << v;
    }
    EXPECT_EQ(dbm.lineY(250), dbm.plot.top);
    EXPECT_EQ(dbm.barY(0), dbm.plot.bottom - 1);
    EXPECT_EQ(dbm.lineY(0), dbm.plot.bottom - 1);
}

}  // namespace
}  // namespace monitor
