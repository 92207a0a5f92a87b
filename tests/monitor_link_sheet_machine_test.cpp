// The link test sheet on whole machines (XP and 98): the real driver, the
// simulated RQ630 in a scenario's air, SMKIV on the simulated clock with its
// status window, and a scripted user who opens the sheet from its menu.
#include "monitor/display.h"
#include "tests/link_sheet_machine.h"

namespace {

using namespace linksheet_test;

// Drives the link test sheet on a whole simulated machine, once per edition, and compares what its
// controls show with what the engine has counted. A test starts the machine in a scenario's air,
// waits for the port and opens the sheet, then alternates settle(), which lets simulated time
// pass, with clicks and air events. Text checks need that time, because the page redraws about
// once a second while the engine counts on. Peer-to-peer puts a selection page first, so results
// and log sit one tab further right than with an access point.
class LinkSheetOnMachine : public ::testing::TestWithParam<win32::Edition>,
                           public LinkSheetMachine {};

TEST_P(LinkSheetOnMachine, ConnectedItOpensOnTheResultsAndTestsTheAccessPointAtOnce) {
    start(GetParam(), sim::air::defaultScenario());
    waitForPort(4);
    openSheet();
    EXPECT_EQ(text(window), kSheetTitle);
    ASSERT_EQ(sheet->pageCount(), 3);
    EXPECT_EQ(sheet->activePage(), &sheet->resultsPage());
    EXPECT_EQ(engine().GetTestState(), monitor::TestRunning);
    EXPECT_EQ(engine().currentStation(), 0u);
    EXPECT_FALSE(win32::IsWindowVisible(win32::GetDlgItem(window, win32::IDOK)));
    EXPECT_EQ(sheetText(win32::ID_APPLY_NOW), "Protoko&llieren starten");

    settle(seconds(3));
    monitor::Clinkres& res = sheet->resultsPage();
    const monitor::LinkTestStation& ap = engine().current();
    EXPECT_GE(ap.received, 8u);
    EXPECT_EQ(ap.lost, 0u);
    EXPECT_EQ(sheetText(2000), "Kanal :");
    EXPECT_EQ(sheetText(2003), "3");
    EXPECT_EQ(sheetText(2005), "Tarnet-AP-1");
    EXPECT_EQ(sheetText(2006), monitor::QualityClassText(
                                   monitor::HostOf<monitor::MonitorHost>(mon()), ap.overallClass));
    EXPECT_FALSE(sheetText(2006).empty());
    EXPECT_EQ(text(res, 1026), "02-54-4E-AA-00-01");
    EXPECT_EQ(text(res, 1013),
              monitor::FormatMac("%02X-%02X-%02X-%02X-%02X-%02X", mon().card.ownMac));
    // What the page shows is the count of the last refresh, within a second.
    const long shownSent = std::stol(text(res, 1030));
    EXPECT_LE(static_cast<long>(ap.sent) - shownSent, 4);
    EXPECT_EQ(text(res, 1032), "0");
    // Signal 120 and noise 45 of the access point, here and there.
    EXPECT_EQ(text(res, 1016), "-29 ");
    EXPECT_EQ(text(res, 1014), "-102 ");  // the scale starts at -102 dBm
    EXPECT_EQ(text(res, 1018), "-29 ");
    EXPECT_NE(text(res, 1012), "--- ");
    // The upper rate rows carry the 11 and 5.5 Mbit/s the replies come at.
    for (int label : {1222, 1228}) EXPECT_EQ(text(res, label), "11 Mbps") << label;
    for (int label : {1042, 1227}) EXPECT_EQ(text(res, label), "5.5 Mbps") << label;
    for (int sign : {1230, 1229, 1232, 1231})
        EXPECT_TRUE(win32::IsWindowVisible(win32::GetDlgItem(res.hwnd(), sign))) << sign;

    EXPECT_EQ(helpOnF1(), 0x21200u);
}

TEST_P(LinkSheetOnMachine, RateRowsCountAndShareTheRepliesByTheirRate) {
    start(GetParam(), sim::air::defaultScenario());
    waitForPort(4);
    openSheet();
    monitor::Clinkres& res = sheet->resultsPage();
    ASSERT_TRUE(user.clickButton(res.hwnd(), 1060));  // "Zu&rücksetzen"
    settle(ms(5));
    // Each tick reads the replies, then sends the next frame: the change
    // comes after the reply to that frame, before the tick after it.
    waitForReplies(6);
    // When the sixth reply is counted the seventh frame goes out, and 60 ms are enough for its
    // answer to come back at the old rate. The new rate therefore starts with reply 8.
    settle(ms(60));
    air({0, "Tarnet-AP-1", K::Rate, 20});
    waitForReplies(9);
    // The same again at nine: frame ten is answered before all later replies are dropped, so the
    // count stops at 10 while the test waits for the page to redraw.
    settle(ms(60));
    air({0, "Tarnet-AP-1", K::ReplyLoss, 1});
    settle(ms(1300));
    ASSERT_EQ(engine().current().received, 10u);
    EXPECT_EQ(text(res, 1031), "10");
    // Replies 1 to 7 came at the first rate and 8 to 10 at the changed one, so the rows read 7, 0,
    // 3, 0 and their shares, 7/10 and 3/10, read 70 and 30.
    EXPECT_EQ(texts(res, {1021, 1022, 1024, 1034}), (std::vector<std::string>{"7", "0", "3", "0"}));
    EXPECT_EQ(texts(res, {1035, 1036, 1037, 1038}),
              (std::vector<std::string>{"70", "0", "30", "0"}));
    // The access point heard our frames at the same rates.
    EXPECT_EQ(texts(res, {1027, 1028, 1029, 1033}), (std::vector<std::string>{"7", "0", "3", "0"}));
    EXPECT_EQ(texts(res, {1039, 1040, 1052, 1053}),
              (std::vector<std::string>{"70", "0", "30", "0"}));
}

TEST_P(LinkSheetOnMachine, LostRepliesAreCountedAndFreezeAndResetActOnThePage) {
    sim::air::Scenario s = sim::air::defaultScenario();
    // A loss of n leaves one frame in n unanswered: 2 drops every second one, 1 drops them all and
    // 0 drops none, as the other tests use it.
    s.accessPoints[0].replyLoss = 2;
    start(GetParam(), s);
    waitForPort(4);
    openSheet();
    settle(seconds(5));
    monitor::Clinkres& res = sheet->resultsPage();
    const monitor::LinkTestStation& ap = engine().current();
    // Every second frame unanswered.
    EXPECT_GE(ap.lost, 4u);
    // As answers and losses take turns, the lost count can be ahead by one at most, when the run
    // begins with a loss.
    EXPECT_LE(ap.lost, ap.received + 1);
    EXPECT_GE(ap.received, 6u);
    EXPECT_NE(text(res, 1032), "0");

    ASSERT_TRUE(user.clickButton(res.hwnd(), 1058));
    settle();
    EXPECT_EQ(text(res, 1058), "&Fixierung aufheben");
    const std::string frozenSent = text(res, 1030);
    // Two seconds span more than one refresh, so an unchanged number means the page is held and
    // not merely late.
    settle(seconds(2));
    EXPECT_EQ(text(res, 1030), frozenSent);
    EXPECT_GT(std::to_string(ap.sent), frozenSent);
    ASSERT_TRUE(user.clickButton(res.hwnd(), 1058));
    settle(ms(1100));
    EXPECT_EQ(text(res, 1058), "&Fixieren");
    EXPECT_NE(text(res, 1030), frozenSent);

    const int64_t before = engine().testStart();
    settle(seconds(1));
    ASSERT_TRUE(user.clickButton(res.hwnd(), 1060));
    // So soon after the reset the new run may already have sent its first frame, which is why one
    // is allowed.
    settle(ms(5));
    EXPECT_LE(ap.sent, 1u);
    EXPECT_EQ(ap.lost, 0u);
    EXPECT_GT(engine().testStart(), before);
}

TEST_P(LinkSheetOnMachine, WithoutRepliesThePageShowsNothingAndTheEngineKeepsItsAverages) {
    start(GetParam(), sim::air::defaultScenario());
    waitForPort(4);
    openSheet();
    settle(seconds(3));
    monitor::Clinkres& res = sheet->resultsPage();
    EXPECT_EQ(text(res, 1016), "-29 ");
    const uint32_t average = engine().current().localSignal.avg[0];
    EXPECT_EQ(average, 120u);

    air({0, "Tarnet-AP-1", K::ReplyLoss, 1});
    // Long enough for the engine to notice that replies have stopped and for the page to redraw.
    // The page then blanks its values, but the engine keeps the averages for when replies return.
    settle(seconds(4));
    EXPECT_FALSE(engine().replySeen());
    EXPECT_EQ(texts(res, {1012, 1016, 1014, 1017, 1018, 1023}),
              std::vector<std::string>(6, "--- "));
    EXPECT_EQ(sheetText(2006), "");
    EXPECT_EQ(engine().current().localSignal.avg[0], average);
    EXPECT_EQ(engine().current().remoteSignal.avg[0], average);

    // Replies again: the averages go on from where they were.
    air({0, "Tarnet-AP-1", K::ReplyLoss, 0});
    settle(ms(1600));
    EXPECT_TRUE(engine().replySeen());
    EXPECT_EQ(text(res, 1016), "-29 ");
    EXPECT_EQ(text(res, 1018), "-29 ");
}

TEST_P(LinkSheetOnMachine, AnAccessPointChangeWritesARecordForTheOldPartner) {
    sim::air::Scenario s = sim::air::defaultScenario();
    // The copy keeps the first access point's other settings, and only what tells the two apart is
    // changed. It must not be a reference, because push_back below may move the elements of the
    // vector.
    sim::air::AccessPoint other = s.accessPoints[0];
    other.name = "Tarnet-AP-3";
    other.bssid = {0x02, 0x54, 0x4E, 0xAA, 0x00, 0x03};
    other.channel = 6;
    other.signal = 90;
    other.stationList.clear();
    s.accessPoints.push_back(other);
    start(GetParam(), s);
    waitForPort(4);
    openSheet();
    clickTab(2);
    ASSERT_EQ(sheet->activePage(), &sheet->logPage());
    EXPECT_EQ(helpOnF1(), 0x21100u);
    ASSERT_TRUE(user.clickButton(sheet->logPage().hwnd(), 1240));  // automatic
    settle();
    // Choosing the automatic mode starts nothing by itself; logging begins when the sheet's apply
    // button is pressed.
    apply();
    ASSERT_TRUE(sheet->logSettings().started);
    settle(seconds(2));
    const std::string header = linkLog();
    ASSERT_NE(header.find("Verbindungstestprotokollsitzung"), std::string::npos) << header;
    // Only the session header is there so far, so a record found later comes from the roam.
    EXPECT_EQ(records(header), 0u);

    // The roam is logged at once, long before the automatic 25 s are up.
    air({0, "Tarnet-AP-1", K::OutOfRange, 0});
    settle(seconds(3));
    ASSERT_EQ(mon().card.currentBssid, other.bssid);
    const std::string log = linkLog();
    EXPECT_EQ(records(log), 1u) << log;
    EXPECT_NE(log.find("Automatisches Protokoll"), std::string::npos) << log;
    clickTab(0);
    settle(ms(1100));
    EXPECT_EQ(text(sheet->resultsPage(), 1026), "02-54-4E-AA-00-03");
    EXPECT_EQ(sheetText(2005), "Tarnet-AP-3");
    EXPECT_EQ(sheetText(2003), "6");
}

TEST_P(LinkSheetOnMachine, HistoryLabelsFollowTheTimeFrameAndOutOfRangeLeavesAGap) {
    start(GetParam(), sim::air::defaultScenario());
    waitForPort(4);
    openSheet();
    clickTab(1);
    monitor::CPgHistory& hist = sheet->historyPage();
    ASSERT_EQ(sheet->activePage(), &hist);
    EXPECT_EQ(helpOnF1(), 0x21210u);
    settle(seconds(4));
    air({0, "Tarnet-AP-1", K::OutOfRange, 0});
    settle(seconds(5));
    air({0, "Tarnet-AP-1", K::InRange, 0});
    settle(seconds(8));

    const auto& snr = engine().current().localSnr.avgHistory[0];
    // Index 0 is the newest sample, so this finds the newest one without a link. As snr[0] has a
    // value again, i is at least 1 and column i - 1 below exists.
    const auto gap = std::find(snr.begin(), snr.begin() + 20, monitor::kNoLink);
    ASSERT_NE(gap, snr.begin() + 20) << "no gap in the history";
    EXPECT_NE(snr[0], monitor::kNoLink);  // the link is back
    const int i = static_cast<int>(gap - snr.begin());
    // Two samples in a row must lack the link: the column of the second then lies inside the gap,
    // where no line from the newer side reaches it.
    ASSERT_EQ(snr[static_cast<size_t>(i + 1)], monitor::kNoLink);
    // The gap's inner column holds no line, its neighbour before it does.
    const win32::HWND graph = win32::GetDlgItem(hist.hwnd(), 1047);
    win32::RECT client{};
    win32::GetClientRect(graph, &client);
    const auto g = monitor::PlotGeometry::of(client.right, client.bottom, 0);
    win32::HDC dc = win32::GetDC(graph);
    auto blackIn = [&](int x) {
        int n = 0;
        // Only rows strictly between the two bounds count, so the bound lines are left out;
        // GetPixel gives 0 for black.
        for (int y = g.bound1 + 1; y < g.bound2; ++y) n += win32::GetPixel(dc, x, y) == 0;
        return n;
    };
    EXPECT_EQ(blackIn(g.columnX(i + 1)), 0);
    EXPECT_GT(blackIn(g.columnX(i - 1)), 0);
    win32::ReleaseDC(graph, dc);

    // Times: now at the right; an hour, then a day earlier at the left.
    EXPECT_EQ(text(hist, 1178), "dB");
    EXPECT_EQ(text(hist, 1179), "  90");
    ASSERT_TRUE(user.chooseComboItem(win32::GetDlgItem(hist.hwnd(), 1040), 1));
    settle(ms(1100));
    // An hour takes 240 ticks for each sample and a day, chosen below, 24 times as many: 240 * 24
    // = 5760.
    EXPECT_EQ(hist.ticksPerSample(), 240);
    const int64_t now = win32::crtTime();
    auto clock = [](int64_t t) {
        const std::tm tm = win32::crtLocalTime(t);
        char out[16];
        std::snprintf(out, sizeof out, "%2d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
        return std::string(out);
    };
    // The labels were drawn within the last second.
    auto drawnAt = [&] {
        // The time of drawing is found by walking back from now: if now is 12:00:05 and the right
        // label reads 12:00:04, the result is now - 1. The search goes no further than now - 2.
        int64_t t = now;
        while (t > now - 2 && clock(t) != text(hist, 1175)) --t;
        return t;
    };
    EXPECT_EQ(text(hist, 1174), clock(drawnAt() - 3600));
    EXPECT_EQ(text(hist, 1176), text(hist, 1174));
    ASSERT_TRUE(user.chooseComboItem(win32::GetDlgItem(hist.hwnd(), 1040), 2));
    ASSERT_TRUE(user.chooseComboItem(win32::GetDlgItem(hist.hwnd(), 1039), 3));
    settle(ms(1100));
    EXPECT_EQ(hist.ticksPerSample(), 5760);
    EXPECT_EQ(hist.channel(), 3);
    // A day earlier reads as the same time of day.
    EXPECT_EQ(text(hist, 1174), text(hist, 1175));
    EXPECT_EQ(text(hist, 1178), "dBm");
    EXPECT_EQ(text(hist, 1179), " -10");
    EXPECT_EQ(text(hist, 1199), "-100");
}

TEST_P(LinkSheetOnMachine, PeerToPeerSearchesListsTheLastFoundFirstAndTestsTheTopOne) {
    sim::air::Scenario s;
    s.stations = {station("Peer-A", 1, 110), station("Peer-B", 2, 100), station("Peer-C", 3, 90)};
    start(GetParam(), s, true);
    waitForPort(3);
    openSheet();
    EXPECT_EQ(sheet->pageCount(), 1);
    EXPECT_EQ(sheet->activePage(), &sheet->selectionPage());
    EXPECT_EQ(engine().GetTestState(), monitor::Searching);
    EXPECT_EQ(helpOnF1(), 0x20099u);
    const win32::HWND list = win32::GetDlgItem(sheet->selectionPage().hwnd(), 1033);
    EXPECT_FALSE(win32::IsWindowEnabled(list));

    // While the search runs there is one page and a disabled list; its end brings the other three
    // pages and enables the list.
    settle(ms(1500));
    ASSERT_EQ(engine().stationCount(), 3u);
    ASSERT_EQ(win32::ListView_GetItemCount(list), 3);
    std::vector<std::string> names, macs;
    for (int i = 0; i < 3; ++i) {
        char buffer[64] = {};
        win32::ListView_GetItemText(list, i, 0, buffer, sizeof buffer);
        names.push_back(buffer);
        win32::ListView_GetItemText(list, i, 1, buffer, sizeof buffer);
        macs.push_back(buffer);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Peer-C", "Peer-B", "Peer-A"}));
    EXPECT_EQ(macs[0], "02544ECC0003");
    EXPECT_EQ(win32::ListView_GetNextItem(list, -1, win32::LVNI_SELECTED), 0);
    EXPECT_EQ(sheet->pageCount(), 4);
    EXPECT_TRUE(win32::IsWindowEnabled(list));

    // Leaving the page tests the top item's station.
    clickTab(1);
    EXPECT_EQ(engine().GetTestState(), monitor::TestRunning);
    // Row 0 holds the station found last, which is number 3, so the row's index and the station's
    // number run in opposite directions.
    EXPECT_EQ(engine().currentStation(), 3u);  // found last
    settle(seconds(2));
    EXPECT_EQ(sheetText(2005), "Peer-C");
    EXPECT_EQ(text(sheet->resultsPage(), 1026), "02-54-4E-CC-00-03");
    EXPECT_GT(engine().current().received, 4u);

    // Back on the list with that station chosen, the test goes on.
    clickTab(0);
    const uint32_t sent = engine().current().sent;
    clickTab(1);
    // A restarted test would count from 0 again, so a number that has not fallen shows the run was
    // kept.
    EXPECT_GE(engine().current().sent, sent);
}

TEST_P(LinkSheetOnMachine, ApplyTogglesLoggingOncePerPressFromEveryPage) {
    sim::air::Scenario s;
    s.stations = {station("Peer-A", 1, 110)};
    start(GetParam(), s, true);
    waitForPort(3);
    openSheet();
    settle(ms(1500));
    ASSERT_EQ(sheet->pageCount(), 4);
    clickTab(3);
    ASSERT_EQ(sheet->activePage(), &sheet->logPage());
    ASSERT_TRUE(user.clickButton(sheet->logPage().hwnd(), 1240));  // automatic
    settle();
    bool started = sheet->logSettings().started;
    // The order visits all four pages, two of them twice. The flag must flip once on each press:
    // if two pages handled the same press, the second would flip it back and the check would fail.
    for (int tab : {3, 0, 1, 2, 0, 3}) {
        SCOPED_TRACE(tab);
        clickTab(tab);
        apply();
        EXPECT_NE(sheet->logSettings().started, started);
        started = sheet->logSettings().started;
        settle(ms(300));
        EXPECT_EQ(sheetText(win32::ID_APPLY_NOW),
                  started ? "Protoko&llieren stoppen" : "Protoko&llieren starten");
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, LinkSheetOnMachine,
                         ::testing::Values(win32::Edition::WinXP, win32::Edition::Win98),
                         [](const auto& info) {
                             // gtest needs a distinct name for each value, so a third edition
                             // needs a name of its own here.
                             return info.param == win32::Edition::WinXP ? "Xp" : "Win98";
                         });

}  // namespace
