#include "monitor/display.h"
// The link test sheet on whole machines (XP and 98): the real driver, the
#include "monitor/display.h"
// simulated RQ630 in a scenario's air, SMKIV on the simulated clock with its
#include "monitor/display.h"
// status window, and a scripted user who opens the sheet from its menu.
#include "monitor/display.h"
#include "tests/link_sheet_machine.h"
namespace {
#include "monitor/display.h"
using namespace linksheet_test;
#include "monitor/display.h"
class LinkSheetOnMachine : public ::testing::TestWithParam<win32::Edition>,
#include "monitor/display.h"
                           public LinkSheetMachine {
};
#include "monitor/display.h"
TEST_P(LinkSheetOnMachine, ConnectedItOpensOnTheResultsAndTestsTheAccessPointAtOnce) {
#include "monitor/display.h"
    start(GetParam(), sim::air::defaultScenario());
#include "monitor/display.h"
    waitForPort(4);
#include "monitor/display.h"
    openSheet();
#include "monitor/display.h"
    EXPECT_EQ(text(window), kSheetTitle);
#include "monitor/display.h"
    ASSERT_EQ(sheet->pageCount(), 3);
#include "monitor/display.h"
    EXPECT_EQ(sheet->activePage(), &sheet->resultsPage());
#include "monitor/display.h"
    EXPECT_EQ(engine().GetTestState(), monitor::TestRunning);
#include "monitor/display.h"
    EXPECT_EQ(engine().currentStation(), 0u);
#include "monitor/display.h"
    EXPECT_FALSE(win32::IsWindowVisible(win32::GetDlgItem(window, win32::IDOK)));
#include "monitor/display.h"
    EXPECT_EQ(sheetText(win32::ID_APPLY_NOW), "Protoko&llieren starten");
#include "monitor/display.h"
    settle(seconds(3));
#include "monitor/display.h"
    monitor::Clinkres& res = sheet->resultsPage();
#include "monitor/display.h"
    const monitor::LinkTestStation& ap = engine().current();
#include "monitor/display.h"
    EXPECT_GE(ap.received, 8u);
#include "monitor/display.h"
    EXPECT_EQ(ap.lost, 0u);
#include "monitor/display.h"
    EXPECT_EQ(sheetText(2000), "Kanal :");
#include "monitor/display.h"
    EXPECT_EQ(sheetText(2003), "3");
#include "monitor/display.h"
    EXPECT_EQ(sheetText(2005), "Tarnet-AP-1");
#include "monitor/display.h"
    EXPECT_EQ(sheetText(2006), monitor::QualityClassText(
                                   monitor::HostOf<monitor::MonitorHost>(mon()), ap.overallClass));
#include "monitor/display.h"
    EXPECT_FALSE(sheetText(2006).empty());
#include "monitor/display.h"
    EXPECT_EQ(text(res, 1026), "02-54-4E-AA-00-01");
#include "monitor/display.h"
    EXPECT_EQ(text(res, 1013),
#include "monitor/display.h"
              monitor::FormatMac("%02X-%02X-%02X-%02X-%02X-%02X", mon().card.ownMac));
#include "monitor/display.h"
    // What the page shows is the count of the last refresh, within a second.
#include "monitor/display.h"
    const long shownSent = std::stol(text(res, 1030));
#include "monitor/display.h"
    EXPECT_LE(static_cast<long>(ap.sent) - shownSent, 4);
#include "monitor/display.h"
    EXPECT_EQ(text(res, 1032), "0");
#include "monitor/display.h"
    // Signal 120 and noise 45 of the access point, here and there.
#include "monitor/display.h"
    EXPECT_EQ(text(res, 1016), "-29 ");
#include "monitor/display.h"
    EXPECT_EQ(text(res, 1014), "-102 ");  // the scale starts at -102 dBm
#include "monitor/display.h"
    EXPECT_EQ(text(res, 1018), "-29 ");
#include "monitor/display.h"
    EXPECT_NE(text(res, 1012), "--- ");
#include "monitor/display.h"
    // The upper rate rows carry the 11 and 5.5 Mbit/s the replies come at.
#include "monitor/display.h"
    for (int label : {1222, 1228}) EXPECT_EQ(text(res, label), "11 Mbps") << label;
#include "monitor/display.h"
    for (int label : {1042, 1227}) EXPECT_EQ(text(res, label), "5.5 Mbps") << label;
#include "monitor/display.h"
    for (int sign : {1230, 1229, 1232, 1231})
#include "monitor/display.h"
        EXPECT_TRUE(win32::IsWindowVisible(win32::GetDlgItem(res.hwnd(), sign))) << sign;
#include "monitor/display.h"
    EXPECT_EQ(helpOnF1(), 0x21200u);
#include "monitor/display.h"
}
#include "monitor/display.h"
TEST_P(LinkSheetOnMachine, RateRowsCountAndShareTheRepliesByTheirRate) {
#include "monitor/display.h"
    start(GetParam(), sim::air::defaultScenario());
#include "monitor/display.h"
    waitForPort(4);
#include "monitor/display.h"
    openSheet();
#include "monitor/display.h"
    monitor::Clinkres& res = sheet->resultsPage();
#include "monitor/display.h"
    ASSERT_TRUE(user.clickButton(res.hwnd(), 1060));  // "Zu&rücksetzen"
#include "monitor/display.h"
    settle(ms(5));
#include "monitor/display.h"
    // Each tick reads the replies, then sends the next frame: the change
#include "monitor/display.h"
    // comes after the reply to that frame, before the tick after it.
#include "monitor/display.h"
    waitForReplies(6);
#include "monitor/display.h"
    settle(ms(60));
#include "monitor/display.h"
    air({0, "Tarnet-AP-1", K::Rate, 20});
#include "monitor/display.h"
    waitForReplies(9);
#include "monitor/display.h"
    settle(ms(60));
#include "monitor/display.h"
    air({0, "Tarnet-AP-1", K::ReplyLoss, 1});
#include "monitor/display.h"
    settle(ms(1300));
#include "monitor/display.h"
    ASSERT_EQ(engine().current().received, 10u);
#include "monitor/display.h"
    EXPECT_EQ(text(res, 1031), "10");
#include "monitor/display.h"
    EXPECT_EQ(texts(res, {1021, 1022, 1024, 1034}), (std::vector<std::string>{"7", "0", "3", "0"}));
#include "monitor/display.h"
    EXPECT_EQ(texts(res, {1035, 1036, 1037, 1038}),
#include "monitor/display.h"
              (std::vector<std::string>{"70", "0", "30", "0"}));
#include "monitor/display.h"
    // The access point heard our frames at the same rates.
#include "monitor/display.h"
    EXPECT_EQ(texts(res, {1027, 1028, 1029, 1033}), (std::vector<std::string>{"7", "0", "3", "0"}));
#include "monitor/display.h"
    EXPECT_EQ(texts(res, {1039, 1040, 1052, 1053}),
#include "monitor/display.h"
              (std::vector<std::string>{"70", "0", "30", "0"}));
#include "monitor/display.h"
}
#include "monitor/display.h"
TEST_P(LinkSheetOnMachine, LostRepliesAreCountedAndFreezeAndResetActOnThePage) {
#include "monitor/display.h"
    sim::air::Scenario s = sim::air::defaultScenario();
#include "monitor/display.h"
    s.accessPoints[0].replyLoss = 2;
#include "monitor/display.h"
    start(GetParam(), s);
#include "monitor/display.h"
    waitForPort(4);
#include "monitor/display.h"
    openSheet();
#include "monitor/display.h"
    settle(seconds(5));
#include "monitor/display.h"
    monitor::Clinkres& res = sheet->resultsPage();
#include "monitor/display.h"
    const monitor::LinkTestStation& ap = engine().current();
#include "monitor/display.h"
    // Every second frame unanswered.
#include "monitor/display.h"
    EXPECT_GE(ap.lost, 4u);
#include "monitor/display.h"
    EXPECT_LE(ap.lost, ap.received + 1);
#include "monitor/display.h"
    EXPECT_GE(ap.received, 6u);
#include "monitor/display.h"
    EXPECT_NE(text(res, 1032), "0");
#include "monitor/display.h"
    ASSERT_TRUE(user.clickButton(res.hwnd(), 1058));
#include "monitor/display.h"
    settle();
#include "monitor/display.h"
    EXPECT_EQ(text(res, 1058), "&Fixierung aufheben");
#include "monitor/display.h"
    const std::string frozenSent = text(res, 1030);
#include "monitor/display.h"
    settle(seconds(2));
#include "monitor/display.h"
    EXPECT_EQ(text(res, 1030), frozenSent);
#include "monitor/display.h"
    EXPECT_GT(std::to_string(ap.sent), frozenSent);
#include "monitor/display.h"
    ASSERT_TRUE(user.clickButton(res.hwnd(), 1058));
#include "monitor/display.h"
    settle(ms(1100));
#include "monitor/display.h"
    EXPECT_EQ(text(res, 1058), "&Fixieren");
#include "monitor/display.h"
    EXPECT_NE(text(res, 1030), frozenSent);
#include "monitor/display.h"
    const int64_t before = engine().testStart();
#include "monitor/display.h"
    settle(seconds(1));
#include "monitor/display.h"
    ASSERT_TRUE(user.clickButton(res.hwnd(), 1060));
#include "monitor/display.h"
    settle(ms(5));
#include "monitor/display.h"
    EXPECT_LE(ap.sent, 1u);
#include "monitor/display.h"
    EXPECT_EQ(ap.lost, 0u);
#include "monitor/display.h"
    EXPECT_GT(engine().testStart(), before);
#include "monitor/display.h"
}
#include "monitor/display.h"
TEST_P(LinkSheetOnMachine, WithoutRepliesThePageShowsNothingAndTheEngineKeepsItsAverages) {
#include "monitor/display.h"
    start(GetParam(), sim::air::defaultScenario());
#include "monitor/display.h"
    waitForPort(4);
#include "monitor/display.h"
    openSheet();
#include "monitor/display.h"
    settle(seconds(3));
#include "monitor/display.h"
    monitor::Clinkres& res = sheet->resultsPage();
#include "monitor/display.h"
    EXPECT_EQ(text(res, 1016), "-29 ");
#include "monitor/display.h"
    const uint32_t average = engine().current().localSignal.avg[0];
#include "monitor/display.h"
    EXPECT_EQ(average, 120u);
#include "monitor/display.h"
    air({0, "Tarnet-AP-1", K::ReplyLoss, 1});
#include "monitor/display.h"
    settle(seconds(4));
#include "monitor/display.h"
    EXPECT_FALSE(engine().replySeen());
#include "monitor/display.h"
    EXPECT_EQ(texts(res, {1012, 1016, 1014, 1017, 1018, 1023}),
#include "monitor/display.h"
              std::vector<std::string>(6, "--- "));
#include "monitor/display.h"
    EXPECT_EQ(sheetText(2006), "");
#include "monitor/display.h"
    EXPECT_EQ(engine().current().localSignal.avg[0], average);
#include "monitor/display.h"
    EXPECT_EQ(engine().current().remoteSignal.avg[0], average);
#include "monitor/display.h"
    // Replies again: the averages go on from where they were.
#include "monitor/display.h"
    air({0, "Tarnet-AP-1", K::ReplyLoss, 0});
#include "monitor/display.h"
    settle(ms(1600));
#include "monitor/display.h"
    EXPECT_TRUE(engine().replySeen());
#include "monitor/display.h"
    EXPECT_EQ(text(res, 1016), "-29 ");
#include "monitor/display.h"
    EXPECT_EQ(text(res, 1018), "-29 ");
#include "monitor/display.h"
}
#include "monitor/display.h"
TEST_P(LinkSheetOnMachine, AnAccessPointChangeWritesARecordForTheOldPartner) {
#include "monitor/display.h"
    sim::air::Scenario s = sim::air::defaultScenario();
#include "monitor/display.h"
    sim::air::AccessPoint other = s.accessPoints[0];
#include "monitor/display.h"
    other.name = "Tarnet-AP-3";
#include "monitor/display.h"
    other.bssid = {0x02, 0x54, 0x4E, 0xAA, 0x00, 0x03};
#include "monitor/display.h"
    other.channel = 6;
#include "monitor/display.h"
    other.signal = 90;
#include "monitor/display.h"
    other.stationList.clear();
#include "monitor/display.h"
    s.accessPoints.push_back(other);
#include "monitor/display.h"
    start(GetParam(), s);
#include "monitor/display.h"
    waitForPort(4);
#include "monitor/display.h"
    openSheet();
#include "monitor/display.h"
    clickTab(2);
#include "monitor/display.h"
    ASSERT_EQ(sheet->activePage(), &sheet->logPage());
#include "monitor/display.h"
    EXPECT_EQ(helpOnF1(), 0x21100u);
#include "monitor/display.h"
    ASSERT_TRUE(user.clickButton(sheet->logPage().hwnd(), 1240));  // automatic
#include "monitor/display.h"
    settle();
#include "monitor/display.h"
    apply();
#include "monitor/display.h"
    ASSERT_TRUE(sheet->logSettings().started);
#include "monitor/display.h"
    settle(seconds(2));
#include "monitor/display.h"
    const std::string header = linkLog();
#include "monitor/display.h"
    ASSERT_NE(header.find("Verbindungstestprotokollsitzung"), std::string::npos) << header;
#include "monitor/display.h"
    EXPECT_EQ(records(header), 0u);
#include "monitor/display.h"
    // The roam is logged at once, long before the automatic 25 s are up.
#include "monitor/display.h"
    air({0, "Tarnet-AP-1", K::OutOfRange, 0});
#include "monitor/display.h"
    settle(seconds(3));
#include "monitor/display.h"
    ASSERT_EQ(mon().card.currentBssid, other.bssid);
#include "monitor/display.h"
    const std::string log = linkLog();
#include "monitor/display.h"
    EXPECT_EQ(records(log), 1u) << log;
#include "monitor/display.h"
    EXPECT_NE(log.find("Automatisches Protokoll"), std::string::npos) << log;
#include "monitor/display.h"
    clickTab(0);
#include "monitor/display.h"
    settle(ms(1100));
#include "monitor/display.h"
    EXPECT_EQ(text(sheet->resultsPage(), 1026), "02-54-4E-AA-00-03");
#include "monitor/display.h"
    EXPECT_EQ(sheetText(2005), "Tarnet-AP-3");
#include "monitor/display.h"
    EXPECT_EQ(sheetText(2003), "6");
#include "monitor/display.h"
}
#include "monitor/display.h"
TEST_P(LinkSheetOnMachine, HistoryLabelsFollowTheTimeFrameAndOutOfRangeLeavesAGap) {
#include "monitor/display.h"
    start(GetParam(), sim::air::defaultScenario());
#include "monitor/display.h"
    waitForPort(4);
#include "monitor/display.h"
    openSheet();
#include "monitor/display.h"
    clickTab(1);
#include "monitor/display.h"
    monitor::CPgHistory& hist = sheet->historyPage();
#include "monitor/display.h"
    ASSERT_EQ(sheet->activePage(), &hist);
#include "monitor/display.h"
    EXPECT_EQ(helpOnF1(), 0x21210u);
#include "monitor/display.h"
    settle(seconds(4));
#include "monitor/display.h"
    air({0, "Tarnet-AP-1", K::OutOfRange, 0});
#include "monitor/display.h"
    settle(seconds(5));
#include "monitor/display.h"
    air({0, "Tarnet-AP-1", K::InRange, 0});
#include "monitor/display.h"
    settle(seconds(8));
#include "monitor/display.h"
    const auto& snr = engine().current().localSnr.avgHistory[0];
#include "monitor/display.h"
    const auto gap = std::find(snr.begin(), snr.begin() + 20, monitor::kNoLink);
#include "monitor/display.h"
    ASSERT_NE(gap, snr.begin() + 20) << "no gap in the history";
#include "monitor/display.h"
    EXPECT_NE(snr[0], monitor::kNoLink);  // the link is back
#include "monitor/display.h"
    const int i = static_cast<int>(gap - snr.begin());
#include "monitor/display.h"
    ASSERT_EQ(snr[static_cast<size_t>(i + 1)], monitor::kNoLink);
#include "monitor/display.h"
    // The gap's inner column holds no line, its neighbour before it does.
#include "monitor/display.h"
    const win32::HWND graph = win32::GetDlgItem(hist.hwnd(), 1047);
#include "monitor/display.h"
    win32::RECT client{};
#include "monitor/display.h"
    win32::GetClientRect(graph, &client);
#include "monitor/display.h"
    const auto g = monitor::PlotGeometry::of(client.right, client.bottom, 0);
#include "monitor/display.h"
    win32::HDC dc = win32::GetDC(graph);
#include "monitor/display.h"
    auto blackIn = [&](int x) {
#include "monitor/display.h"
        int n = 0;
#include "monitor/display.h"
        for (int y = g.bound1 + 1; y < g.bound2; ++y) n += win32::GetPixel(dc, x, y) == 0;
#include "monitor/display.h"
        return n;
#include "monitor/display.h"
    };
#include "monitor/display.h"
    EXPECT_EQ(blackIn(g.columnX(i + 1)), 0);
#include "monitor/display.h"
    EXPECT_GT(blackIn(g.columnX(i - 1)), 0);
#include "monitor/display.h"
    win32::ReleaseDC(graph, dc);
#include "monitor/display.h"
    // Times: now at the right; an hour, then a day earlier at the left.
#include "monitor/display.h"
    EXPECT_EQ(text(hist, 1178), "dB");
#include "monitor/display.h"
    EXPECT_EQ(text(hist, 1179), "  90");
#include "monitor/display.h"
    ASSERT_TRUE(user.chooseComboItem(win32::GetDlgItem(hist.hwnd(), 1040), 1));
#include "monitor/display.h"
    settle(ms(1100));
#include "monitor/display.h"
    EXPECT_EQ(hist.ticksPerSample(), 240);
#include "monitor/display.h"
    const int64_t now = win32::crtTime();
#include "monitor/display.h"
    auto clock = [](int64_t t) {
#include "monitor/display.h"
        const std::tm tm = win32::crtLocalTime(t);
#include "monitor/display.h"
        char out[16];
#include "monitor/display.h"
        std::snprintf(out, sizeof out, "%2d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
#include "monitor/display.h"
        return std::string(out);
#include "monitor/display.h"
    };
#include "monitor/display.h"
    // The labels were drawn within the last second.
#include "monitor/display.h"
    auto drawnAt = [&] {
#include "monitor/display.h"
        int64_t t = now;
#include "monitor/display.h"
        while (t > now - 2 && clock(t) != text(hist, 1175)) --t;
#include "monitor/display.h"
        return t;
#include "monitor/display.h"
    };
#include "monitor/display.h"
    EXPECT_EQ(text(hist, 1174), clock(drawnAt() - 3600));
#include "monitor/display.h"
    EXPECT_EQ(text(hist, 1176), text(hist, 1174));
#include "monitor/display.h"
    ASSERT_TRUE(user.chooseComboItem(win32::GetDlgItem(hist.hwnd(), 1040), 2));
#include "monitor/display.h"
    ASSERT_TRUE(user.chooseComboItem(win32::GetDlgItem(hist.hwnd(), 1039), 3));
#include "monitor/display.h"
    settle(ms(1100));
#include "monitor/display.h"
    EXPECT_EQ(hist.ticksPerSample(), 5760);
#include "monitor/display.h"
    EXPECT_EQ(hist.channel(), 3);
#include "monitor/display.h"
    // A day earlier reads as the same time of day.
#include "monitor/display.h"
    EXPECT_EQ(text(hist, 1174), text(hist, 1175));
#include "monitor/display.h"
    EXPECT_EQ(text(hist, 1178), "dBm");
#include "monitor/display.h"
    EXPECT_EQ(text(hist, 1179), " -10");
#include "monitor/display.h"
    EXPECT_EQ(text(hist, 1199), "-100");
#include "monitor/display.h"
}
#include "monitor/display.h"
TEST_P(LinkSheetOnMachine, PeerToPeerSearchesListsTheLastFoundFirstAndTestsTheTopOne) {
#include "monitor/display.h"
    sim::air::Scenario s;
#include "monitor/display.h"
    s.stations = {station("Peer-A", 1, 110), station("Peer-B", 2, 100), station("Peer-C", 3, 90)};
#include "monitor/display.h"
    start(GetParam(), s, true);
#include "monitor/display.h"
    waitForPort(3);
#include "monitor/display.h"
    openSheet();
#include "monitor/display.h"
    EXPECT_EQ(sheet->pageCount(), 1);
#include "monitor/display.h"
    EXPECT_EQ(sheet->activePage(), &sheet->selectionPage());
#include "monitor/display.h"
    EXPECT_EQ(engine().GetTestState(), monitor::Searching);
#include "monitor/display.h"
    EXPECT_EQ(helpOnF1(), 0x20099u);
#include "monitor/display.h"
    const win32::HWND list = win32::GetDlgItem(sheet->selectionPage().hwnd(), 1033);
#include "monitor/display.h"
    EXPECT_FALSE(win32::IsWindowEnabled(list));
#include "monitor/display.h"
    settle(ms(1500));
#include "monitor/display.h"
    ASSERT_EQ(engine().stationCount(), 3u);
#include "monitor/display.h"
    ASSERT_EQ(win32::ListView_GetItemCount(list), 3);
#include "monitor/display.h"
    std::vector<std::string> names, macs;
#include "monitor/display.h"
    for (int i = 0; i < 3; ++i) {
#include "monitor/display.h"
        char buffer[64] = {};
#include "monitor/display.h"
        win32::ListView_GetItemText(list, i, 0, buffer, sizeof buffer);
#include "monitor/display.h"
        names.push_back(buffer);
#include "monitor/display.h"
        win32::ListView_GetItemText(list, i, 1, buffer, sizeof buffer);
#include "monitor/display.h"
        macs.push_back(buffer);
#include "monitor/display.h"
    }
#include "monitor/display.h"
    EXPECT_EQ(names, (std::vector<std::string>{"Peer-C", "Peer-B", "Peer-A"}));
#include "monitor/display.h"
    EXPECT_EQ(macs[0], "02544ECC0003");
#include "monitor/display.h"
    EXPECT_EQ(win32::ListView_GetNextItem(list, -1, win32::LVNI_SELECTED), 0);
#include "monitor/display.h"
    EXPECT_EQ(sheet->pageCount(), 4);
#include "monitor/display.h"
    EXPECT_TRUE(win32::IsWindowEnabled(list));
#include "monitor/display.h"
    // Leaving the page tests the top item's station.
#include "monitor/display.h"
    clickTab(1);
#include "monitor/display.h"
    EXPECT_EQ(engine().GetTestState(), monitor::TestRunning);
#include "monitor/display.h"
    EXPECT_EQ(engine().currentStation(), 3u);  // found last
#include "monitor/display.h"
    settle(seconds(2));
#include "monitor/display.h"
    EXPECT_EQ(sheetText(2005), "Peer-C");
#include "monitor/display.h"
    EXPECT_EQ(text(sheet->resultsPage(), 1026), "02-54-4E-CC-00-03");
#include "monitor/display.h"
    EXPECT_GT(engine().current().received, 4u);
#include "monitor/display.h"
    // Back on the list with that station chosen, the test goes on.
#include "monitor/display.h"
    clickTab(0);
#include "monitor/display.h"
    const uint32_t sent = engine().current().sent;
#include "monitor/display.h"
    clickTab(1);
#include "monitor/display.h"
    EXPECT_GE(engine().current().sent, sent);
#include "monitor/display.h"
}
#include "monitor/display.h"
TEST_P(LinkSheetOnMachine, ApplyTogglesLoggingOncePerPressFromEveryPage) {
#include "monitor/display.h"
    sim::air::Scenario s;
#include "monitor/display.h"
    s.stations = {station("Peer-A", 1, 110)};
#include "monitor/display.h"
    start(GetParam(), s, true);
#include "monitor/display.h"
    waitForPort(3);
#include "monitor/display.h"
    openSheet();
#include "monitor/display.h"
    settle(ms(1500));
#include "monitor/display.h"
    ASSERT_EQ(sheet->pageCount(), 4);
#include "monitor/display.h"
    clickTab(3);
#include "monitor/display.h"
    ASSERT_EQ(sheet->activePage(), &sheet->logPage());
#include "monitor/display.h"
    ASSERT_TRUE(user.clickButton(sheet->logPage().hwnd(), 1240));  // automatic
#include "monitor/display.h"
    settle();
#include "monitor/display.h"
    bool started = sheet->logSettings().started;
#include "monitor/display.h"
    for (int tab : {3, 0, 1, 2, 0, 3}) {
#include "monitor/display.h"
        SCOPED_TRACE(tab);
#include "monitor/display.h"
        clickTab(tab);
#include "monitor/display.h"
        apply();
#include "monitor/display.h"
        EXPECT_NE(sheet->logSettings().started, started);
#include "monitor/display.h"
        started = sheet->logSettings().started;
#include "monitor/display.h"
        settle(ms(300));
#include "monitor/display.h"
        EXPECT_EQ(sheetText(win32::ID_APPLY_NOW),
#include "monitor/display.h"
                  started ? "Protoko&llieren stoppen" : "Protoko&llieren starten");
#include "monitor/display.h"
    }
#include "monitor/display.h"
}
#include "monitor/display.h"
INSTANTIATE_TEST_SUITE_P(Editions, LinkSheetOnMachine,
#include "monitor/display.h"
                         ::testing::Values(win32::Edition::WinXP, win32::Edition::Win98),
#include "monitor/display.h"
                         [](const auto& info) {
#include "monitor/display.h"
                             return info.param == win32::Edition::WinXP ? "Xp" : "Win98";
#include "monitor/display.h"
                         });
#include "monitor/display.h"
}  // namespace
