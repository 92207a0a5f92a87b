// The site monitor on a whole machine, its sheet opened from the status
// window and driven by a scripted user: the scans, the pages, the columns
// and the user's names.
#include "monitor/log/reg_dword.h"
#include "monitor/tests/machine_file.h"
#include "tests/site_on_machine.h"

namespace {

using namespace site_testing;

// Runs the scan test once per edition, since the editions differ in the requests that make up a
// scan.
class SiteMonitorScans : public ::testing::TestWithParam<win32::Edition> {};

TEST_P(SiteMonitorScans, OpensOnTheConnectedNetworkScansEverySecondAndDropsALostAccessPoint) {
    const bool xp = GetParam() == win32::Edition::WinXP;
    // The access point lost at 30 s is kHall, the second that the scans report.
    SiteOnMachine t(GetParam(), siteScenario({{seconds(30), "Tarnet-AP-4", K::OutOfRange, 0}}));
    t.start();
    // The sheet has to open while all three access points are still in the air, so the start must
    // leave some seconds before the loss.
    ASSERT_LT(t.m.scheduler().now(), seconds(25));
    t.openSheet();
    EXPECT_EQ(t.sheet()->activePage(), &t.sheet()->tablePage());
    EXPECT_EQ(t.text(win32::GetDlgItem(t.sheet()->hwnd(), 2003)), "tarnet");
    EXPECT_EQ(t.text(win32::GetDlgItem(t.sheet()->hwnd(), 2000)), "Netzwerkname :");
    // The default columns: address, SNR bar, channel; in the order the
    // scans found them.
    EXPECT_EQ(t.sheet()->tablePage().columnKinds(), (std::array<int, 7>{1, 3, 9, 0, 0, 0, 0}));
    EXPECT_EQ(t.column(0), (std::vector<std::string>{kHome, kHall, kLobby}));
    EXPECT_EQ(t.column(1).size(), 3u);
    EXPECT_EQ(t.column(2), (std::vector<std::string>{"3", "11", "6"}));
    // Control 1220 shows only while a column holds the names: hidden with the default columns,
    // visible once column 1 has changed to them below.
    EXPECT_FALSE(win32::IsWindowVisible(win32::GetDlgItem(t.table(), 1220)));

    // The access point the probe's station list named carries its name.
    t.chooseColumn(1, 2);
    // The star marks a name learned from another access point's station list. The second one's
    // name in the scenario, Tarnet-AP-4, never reaches the table, so it reads "Unbekannt".
    EXPECT_EQ(t.column(1), (std::vector<std::string>{"Tarnet-AP-1", "Unbekannt", "*Lobby"}));
    EXPECT_TRUE(win32::IsWindowVisible(win32::GetDlgItem(t.table(), 1220)));

    // About one scan a second; on XP each asks for the name first.
    const size_t before = t.scanRequests().size();
    t.m.runFor(seconds(5));
    const std::string scans = t.scanRequests().substr(before);
    const auto n = std::count(scans.begin(), scans.end(), 'S');
    EXPECT_GE(n, 4);
    EXPECT_LE(n, 6);
    // The order counts, not just the number: five scans must read PSPSPSPSPS, each name request
    // directly before its scan.
    if (xp) {
        std::string pairs;
        for (int i = 0; i < n; ++i) pairs += "PS";
        EXPECT_EQ(scans, pairs);
    } else {
        EXPECT_EQ(scans.find('P'), std::string::npos) << scans;
    }

    // Out of range at 30 s: still listed through nine results without it,
    // gone with the tenth.
    const monitor::ScanTable& table = t.parts.scanTable();
    // The scenario's addresses differ only in their last byte, so that byte is enough to find an
    // entry. Slots not in use are passed over, which makes -1 the sign that the entry was dropped.
    auto slotOf = [&](uint8_t last) {
        for (int i = 0; i < monitor::ScanTable::kEntries; ++i)
            if (table.entry(i).bssid[5] == last && table.entry(i).used()) return i;
        return -1;
    };
    const int hall = slotOf(0x04), home = slotOf(0x01);
    ASSERT_GE(hall, 0);
    // The steps are shorter than the time between two scans, so the count can't run past nine
    // unseen. The limit of 60 s ends the loop if the count never gets there, and the check below
    // then fails.
    while (t.m.scheduler().now() < seconds(60) && table.entry(hall).missedCount < 9)
        t.m.runFor(ms(250));
    t.m.runFor(ms(250));
    ASSERT_EQ(table.entry(hall).missedCount, 9);
    EXPECT_EQ(t.column(0).size(), 3u);
    // The home access point is in every result, so a change in its count marks the arrival of the
    // next one, the tenth without the hall's.
    const int seen = table.entry(home).seenCount;
    while (t.m.scheduler().now() < seconds(60) && table.entry(home).seenCount == seen)
        t.m.runFor(ms(250));
    t.m.runFor(ms(250));
    EXPECT_EQ(slotOf(0x04), -1);
    EXPECT_EQ(t.column(0), (std::vector<std::string>{kHome, kLobby}));
    t.closeSheet();
}

// The last argument names the two runs; googletest allows only letters, digits and underscores
// there.
INSTANTIATE_TEST_SUITE_P(Editions, SiteMonitorScans,
                         ::testing::Values(win32::Edition::WinXP, win32::Edition::Win98),
                         [](const auto& info) {
                             return info.param == win32::Edition::WinXP ? "Xp" : "Win98";
                         });

TEST(SiteMonitor, NetworkPageListsEveryNetworkAndRefusesThePeerToPeerOne) {
    SiteOnMachine t(win32::Edition::WinXP, siteScenario());
    t.start();
    t.openSheet();
    ASSERT_TRUE(t.user.clickTab(t.sheet()->hwnd(), 0));
    t.m.runFor(ms(600));
    ASSERT_EQ(t.sheet()->activePage(), &t.sheet()->networkPage());
    const win32::HWND list = win32::GetDlgItem(t.networks(), 1093);
    ASSERT_EQ(win32::ListView_GetItemCount(list), 3);
    // Only the connected network goes by its name; "office" and "adhoc" both read "Andere". The
    // third column counts the access points, which doesn't apply to a peer-to-peer cell. The
    // channels are sorted: the scans find 3, 11, 6 and the list says 3,6,11.
    const std::vector<std::vector<std::string>> expected{
        {"tarnet", "Infrastruktur", "3", "3,6,11"},
        {"Andere", "Infrastruktur", "1", "1"},
        {"Andere", "Peer-to-Peer", "Nicht zutreffend", "6"}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(t.listText(list, row, col), expected[row][col]) << row << "," << col;
    // The connected network is the one selected at first.
    EXPECT_EQ(win32::ListView_GetNextItem(list, -1, win32::LVNI_SELECTED), 0);

    // "Jetzt scannen": the table starts anew, the list is filled again.
    ASSERT_TRUE(t.user.clickButton(t.networks(), 1122));
    // Ten milliseconds let the click be handled but end before a scan result, so the disabled
    // button and the pending reset can be seen.
    t.m.runFor(ms(10));
    EXPECT_FALSE(win32::IsWindowEnabled(win32::GetDlgItem(t.networks(), 1122)));
    EXPECT_TRUE(t.parts.scanTable().resetPending);
    // Long enough for the next result, which carries out the reset and frees the button.
    t.m.runFor(ms(2000));
    EXPECT_FALSE(t.parts.scanTable().resetPending);
    EXPECT_TRUE(win32::IsWindowEnabled(win32::GetDlgItem(t.networks(), 1122)));
    EXPECT_EQ(win32::ListView_GetItemCount(list), 3);

    // The peer-to-peer cell: a warning, and the page stays.
    ASSERT_TRUE(t.user.clickListItem(list, 2));
    t.m.runFor(ms(600));
    ASSERT_FALSE(t.desk.messageBoxes().empty());
    const ui::MessageBoxRecord& box = t.desk.messageBoxes().back();
    EXPECT_EQ(box.caption, "WARNING");
    EXPECT_NE(box.style & win32::MB_ICONEXCLAMATION, 0u);
    // The literal is split because \xDC would otherwise take the "be" after it as more hexadecimal
    // digits. With the umlaut as one byte, the compared start is 24 characters long.
    EXPECT_EQ(box.text.substr(0, 24),
              "Die \xDC"
              "berwachungsfunktion");
    EXPECT_EQ(t.sheet()->activePage(), &t.sheet()->networkPage());
    // The click did select the cell, as the network name of the sheet shows; only the change to
    // the table page was refused.
    EXPECT_EQ(t.text(win32::GetDlgItem(t.sheet()->hwnd(), 2003)), "Andere");

    // The other infrastructure network: its access point shows masked.
    ASSERT_TRUE(t.user.clickListItem(list, 1));
    t.m.runFor(ms(600));
    EXPECT_EQ(t.sheet()->activePage(), &t.sheet()->tablePage());
    EXPECT_EQ(t.column(0), (std::vector<std::string>{"xxxxxxxxxxxx"}));

    // Choosing an infrastructure network moved the sheet to the table page, so the list has to be
    // brought back before the next choice.
    ASSERT_TRUE(t.user.clickTab(t.sheet()->hwnd(), 0));
    t.m.runFor(ms(600));
    ASSERT_TRUE(t.user.clickListItem(list, 0));
    t.m.runFor(ms(600));
    EXPECT_EQ(t.sheet()->activePage(), &t.sheet()->tablePage());
    EXPECT_EQ(t.column(0), (std::vector<std::string>{kHome, kHall, kLobby}));
    EXPECT_EQ(t.text(win32::GetDlgItem(t.sheet()->hwnd(), 2003)), "tarnet");
    t.closeSheet();
}

TEST(SiteMonitor, ColumnsLayOutAndComeBackWhileSortFreezeAndResetWorkTheTable) {
    SiteOnMachine t(win32::Edition::WinXP,
                    siteScenario({{seconds(40), "Tarnet-AP-3", K::Signal, 70}}));
    t.start();
    // The columns, the sort and the freeze below must all be done before the signal changes at 40
    // s.
    ASSERT_LT(t.m.scheduler().now(), seconds(30));
    t.openSheet();
    const win32::HWND sort = win32::GetDlgItem(t.table(), 1041),
                      freeze = win32::GetDlgItem(t.table(), 1058);
    EXPECT_EQ(t.text(sort), "&Sortieren nach MAC-Adresse");

    t.chooseColumn(3, 6);  // SNR(dB)
    t.chooseColumn(4, 4);  // Signal
    EXPECT_TRUE(t.boxes.empty());
    t.chooseColumn(5, 2);  // AP-Name, 200 pixels: no room left for it
    ASSERT_EQ(t.boxes.size(), 1u);
    EXPECT_EQ(t.boxes[0],
              "Das ausgew\xE4"
              "hlte Objekt passt nicht auf den Bildschirm");
    // The refused column stays at 0 and the ones before it keep their kinds.
    EXPECT_EQ(t.sheet()->tablePage().columnKinds(), (std::array<int, 7>{1, 3, 9, 6, 4, 0, 0}));
    EXPECT_TRUE(t.column(5).empty());
    // Switched off, its combo is hidden; the next, off as well, offers the
    // choice again in its place.
    EXPECT_FALSE(win32::IsWindowVisible(win32::GetDlgItem(t.table(), 1049)));
    const win32::HWND offered = win32::GetDlgItem(t.table(), 1050);
    EXPECT_TRUE(win32::IsWindowVisible(offered));
    EXPECT_EQ(win32::SendMessage(offered, win32::CB_GETCURSEL, 0, 0), 0);
    // A gap closes: the kinds right of a column switched off move left.
    t.chooseColumn(2, 0);
    // Column 2 held the channel, kind 9: {1, 3, 9, 6, 4} becomes {1, 3, 6, 4}, and column 4 is
    // free again.
    EXPECT_EQ(t.sheet()->tablePage().columnKinds(), (std::array<int, 7>{1, 3, 6, 4, 0, 0, 0}));
    // The names were refused before; with the channel column gone they fit, and no second message
    // box appears.
    t.chooseColumn(4, 2);
    EXPECT_EQ(t.sheet()->tablePage().columnKinds(), (std::array<int, 7>{1, 3, 6, 4, 2, 0, 0}));
    EXPECT_EQ(t.boxes.size(), 1u);

    ASSERT_TRUE(t.user.clickButton(t.table(), 1041));
    t.m.runFor(ms(300));
    // By address the order is 01, 03, 04, while the scans found 01, 04, 03, so the last two change
    // places.
    EXPECT_EQ(t.column(0), (std::vector<std::string>{kHome, kLobby, kHall}));

    // Frozen, the table keeps what it showed while the air changes.
    ASSERT_TRUE(t.user.clickButton(t.table(), 1058));
    t.m.runFor(ms(300));
    EXPECT_EQ(t.text(freeze), "&Fixierung aufheben");
    // Row 1 is the lobby after the sort, and column 2 is the SNR: signal 100 less noise 40 gives
    // 60. From 40 s the signal is 70, so the cell must read 30 once the table is released.
    EXPECT_EQ(t.column(2)[1], "60");
    while (t.m.scheduler().now() < seconds(43)) t.m.runFor(ms(250));
    EXPECT_EQ(t.column(2)[1], "60");
    ASSERT_TRUE(t.user.clickButton(t.table(), 1058));
    t.m.runFor(ms(300));
    EXPECT_EQ(t.text(freeze), "&Fixieren");
    EXPECT_EQ(t.column(2)[1], "30");

    // A reset empties the table at the next result: the scans' order again.
    ASSERT_TRUE(t.user.clickButton(t.table(), 1042));
    t.m.runFor(ms(2000));
    EXPECT_EQ(t.column(0), (std::vector<std::string>{kHome, kHall, kLobby}));
    // Counting began again with the reset, and two seconds bring about two results. A table that
    // had kept its entries would show far more by now.
    EXPECT_LE(t.parts.scanTable().entry(0).seenCount, 2);

    t.closeSheet();
    // The layout is in the registry once the sheet has closed, under Colomn1 to Colomn7. The
    // default of 99 tells a value that was never written from the 0 of a column switched off.
    for (int c = 0; c < 7; ++c) {
        const uint32_t expected[] = {1, 3, 6, 4, 2, 0, 0};
        EXPECT_EQ(monitor::GetRegDword(monitor::HostOf<monitor::MonitorHost>(*t.parts.monitor()),
                                       "Colomn" + std::to_string(c + 1), 99),
                  expected[c]);
    }
    t.openSheet(seconds(1));
    EXPECT_EQ(t.sheet()->tablePage().columnKinds(), (std::array<int, 7>{1, 3, 6, 4, 2, 0, 0}));
    t.closeSheet();
}

TEST(SiteMonitor, ANameTypedOnTheNamesPageGoesToTheFileAndTheTable) {
    SiteOnMachine t(win32::Edition::Win98, siteScenario());
    t.start();
    t.openSheet();
    // Puts the names in the table too, so that each change made on the names page can be followed
    // there.
    t.chooseColumn(1, 2);
    ASSERT_TRUE(t.user.clickTab(t.sheet()->hwnd(), 3));
    t.m.runFor(ms(300));
    const win32::HWND page = t.sheet()->namesPage().hwnd();
    const win32::HWND list = win32::GetDlgItem(page, 1036);
    ASSERT_EQ(win32::ListView_GetItemCount(list), 3);
    EXPECT_EQ(t.listText(list, 2, 0), kLobby);
    EXPECT_EQ(t.listText(list, 2, 1), "*Lobby");

    // The click gives the edit the focus, and the text is then typed into what it already holds
    // rather than replacing it.
    auto typeInto = [&](int id, const std::string& text) {
        ASSERT_TRUE(t.user.click(win32::GetDlgItem(page, id)));
        t.m.runFor(ms(50));
        ASSERT_TRUE(t.user.type(text));
        t.m.runFor(ms(50));
    };
    // Not twelve hexadecimal digits: a beep, nothing stored, the text kept.
    typeInto(1213, "02544EAA00");
    typeInto(1014, "Flur");
    ASSERT_TRUE(t.user.clickButton(page, 1041));
    t.m.runFor(ms(100));
    EXPECT_EQ(t.desk.beeps().size(), 1u);
    EXPECT_EQ(t.text(win32::GetDlgItem(page, 1213)), "02544EAA00");
    // The focus goes to the address, the field that has to be corrected.
    EXPECT_EQ(win32::GetFocus(), win32::GetDlgItem(page, 1213));

    // Typed after the ten digits that were kept, this completes the address to 02544EAA0004, the
    // hall's.
    typeInto(1213, "04");
    win32::SetWindowText(win32::GetDlgItem(page, 1014), "Flur, Ost");
    ASSERT_TRUE(t.user.clickButton(page, 1041));
    t.m.runFor(ms(100));
    EXPECT_EQ(t.text(win32::GetDlgItem(page, 1213)), "");
    EXPECT_EQ(t.text(win32::GetDlgItem(page, 1014)), "");
    // A comma parts address and name in the file, so the one inside the name is stored as a
    // semicolon.
    EXPECT_EQ(t.listText(list, 1, 1), "Flur; Ost");
    const std::string file = monitor::testing::machineFile("C:\\Program Files\\Tarnet\\aplist.txt");
    EXPECT_NE(file.find("02544eaa0004,Flur; Ost"), std::string::npos) << file;

    // A double click takes an entry back into the edits.
    ASSERT_TRUE(t.user.doubleClickListItem(list, 2));
    t.m.runFor(ms(100));
    EXPECT_EQ(t.text(win32::GetDlgItem(page, 1213)), kLobby);
    EXPECT_EQ(t.text(win32::GetDlgItem(page, 1014)), "*Lobby");

    ASSERT_TRUE(t.user.clickTab(t.sheet()->hwnd(), 1));
    t.m.runFor(ms(600));
    EXPECT_EQ(t.column(1), (std::vector<std::string>{"Tarnet-AP-1", "Flur; Ost", "*Lobby"}));

    // An empty name takes the user's name away: the access point stays in
    // the table, under no name of the user's, and leaves the file.
    ASSERT_TRUE(t.user.clickTab(t.sheet()->hwnd(), 3));
    t.m.runFor(ms(300));
    // The double click left the lobby's entry in both edits. They are emptied first, or the
    // address typed next would be added to the lobby's.
    win32::SetWindowText(win32::GetDlgItem(page, 1213), "");
    win32::SetWindowText(win32::GetDlgItem(page, 1014), "");
    typeInto(1213, "02544EAA0004");
    ASSERT_TRUE(t.user.clickButton(page, 1041));
    t.m.runFor(ms(100));
    EXPECT_EQ(t.listText(list, 1, 1), "Unbekannt");
    EXPECT_EQ(
        monitor::testing::machineFile("C:\\Program Files\\Tarnet\\aplist.txt").find("02544eaa0004"),
        std::string::npos);
    ASSERT_TRUE(t.user.clickTab(t.sheet()->hwnd(), 1));
    t.m.runFor(ms(600));
    EXPECT_EQ(t.column(1), (std::vector<std::string>{"Tarnet-AP-1", "Unbekannt", "*Lobby"}));
    t.closeSheet();
}

TEST(SiteMonitor, TwelveAccessPointsScrollTwoRowsAndTenHideTheBar) {
    sim::air::Scenario s = siteScenario(
        {{seconds(40), "Extra-11", K::OutOfRange, 0}, {seconds(40), "Extra-12", K::OutOfRange, 0}});
    // Nine more on the connected network make twelve with the three of the base scenario. Their
    // last bytes run from 0x44 to 0x4C and so meet none of the addresses already used.
    for (uint8_t i = 4; i <= 12; ++i)
        s.accessPoints.push_back(
            ap("Extra-" + std::to_string(i), static_cast<uint8_t>(0x40 + i), "tarnet", 1, 60));
    SiteOnMachine t(win32::Edition::WinXP, s);
    t.start();
    ASSERT_LT(t.m.scheduler().now(), seconds(30));
    t.openSheet();
    // The filter leaves out the office network and the peer-to-peer cell, which are in the air as
    // well.
    ASSERT_EQ(t.parts.scanTable().filteredCount(), 12);
    const win32::HWND bar = win32::GetDlgItem(t.table(), 1024);
    EXPECT_TRUE(win32::IsWindowVisible(bar));
    EXPECT_EQ(t.column(0).front(), kHome);
    struct Step {
        win32::WORD code;
        int thumb;
        int position;
    };
    // Twelve entries on ten rows leave positions 0 to 2. The third line down therefore stays at 2,
    // and the thumb positions 9 and 5 are both cut to 2. The thumb value matters only for
    // SB_THUMBPOSITION.
    for (const Step& st :
         {Step{win32::SB_LINEDOWN, 0, 1}, Step{win32::SB_LINEDOWN, 0, 2},
          Step{win32::SB_LINEDOWN, 0, 2}, Step{win32::SB_LINEUP, 0, 1},
          Step{win32::SB_THUMBPOSITION, 9, 2}, Step{win32::SB_LINEUP, 0, 1},
          Step{win32::SB_THUMBPOSITION, 0, 0}, Step{win32::SB_THUMBPOSITION, 5, 2}}) {
        ASSERT_TRUE(t.user.scroll(bar, st.code, st.thumb));
        t.m.runFor(ms(300));
        // The page and the scroll bar each hold a position, and the two must stay the same.
        EXPECT_EQ(t.sheet()->tablePage().scrollPosition(), st.position);
        EXPECT_EQ(win32::GetScrollPos(bar, win32::SB_CTL), st.position);
    }
    EXPECT_EQ(t.column(0).front(), kLobby);  // the third found
    // The two lost at 40 s stay listed until they have been missing from ten results, so this
    // waits for the count and not for a fixed time.
    while (t.m.scheduler().now() < seconds(60) && t.parts.scanTable().filteredCount() > 10)
        t.m.runFor(ms(250));
    t.m.runFor(ms(300));
    ASSERT_EQ(t.parts.scanTable().filteredCount(), 10);
    EXPECT_FALSE(win32::IsWindowVisible(bar));
    // The table was at position 2; with ten entries all rows fit, so it must go back to the top or
    // the first two would be out of reach without a bar.
    EXPECT_EQ(t.sheet()->tablePage().scrollPosition(), 0);
    EXPECT_EQ(t.column(0).size(), 10u);
    t.closeSheet();
}

TEST(SiteMonitor, AutomaticLoggingFromTheLogPageWritesTheSelectedNetworkOnly) {
    SiteOnMachine t(win32::Edition::WinXP, siteScenario());
    t.start();
    t.openSheet();
    ASSERT_TRUE(t.user.clickTab(t.sheet()->hwnd(), 2));
    t.m.runFor(ms(300));
    const win32::HWND page = t.sheet()->logPage().hwnd();
    const win32::HWND apply = win32::GetDlgItem(t.sheet()->hwnd(), win32::ID_APPLY_NOW);
    // There is nothing to apply until a kind of logging has been chosen on the page.
    EXPECT_FALSE(win32::IsWindowEnabled(apply));
    ASSERT_TRUE(t.user.clickButton(page, 1240));
    t.m.runFor(ms(300));
    EXPECT_FALSE(win32::IsWindowVisible(win32::GetDlgItem(page, 1242)));
    win32::SetDlgItemText(page, 1004, "1");
    // On this page the apply button starts the logging, and its text then offers to stop it.
    ASSERT_TRUE(t.user.clickButton(t.sheet()->hwnd(), win32::ID_APPLY_NOW));
    t.m.runFor(ms(300));
    EXPECT_EQ(t.text(apply), "Protoko&llieren stoppen");
    t.m.runFor(ms(2100));
    // Closing the sheet ends the session, so the file is read only afterwards, when its closing
    // line has been written.
    t.closeSheet();
    const std::string log = monitor::testing::machineFile("C:\\work\\log\\monitor.log");
    EXPECT_NE(log.find("Selected SSID: tarnet\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Automatisches Protokoll\r\n"), std::string::npos);
    // The channel is padded to four characters, which is why three blanks stand before the 6.
    EXPECT_NE(log.find(",02544EAA0003,   6,"), std::string::npos);
    EXPECT_EQ(log.find("02544EAA0010"), std::string::npos);  // the office network's
    // The searched text is 27 characters long, so 18 more follow it up to the end of the file.
    EXPECT_EQ(log.rfind("\r\nEnd Monitor Log Session\r\n"), log.size() - 45);
    EXPECT_EQ(monitor::GetRegDword(monitor::HostOf<monitor::MonitorHost>(*t.parts.monitor()),
                                   "Loginterval_M", 0),
              1u);
}

TEST(SiteMonitor, EachPageHasItsHelpContextFromTheButtonAndF1) {
    SiteOnMachine t(win32::Edition::WinXP, siteScenario());
    t.start();
    t.openSheet(seconds(1));
    // In the order of the tabs: networks, table, log, names.
    const win32::UINT contexts[] = {0x21310, 0x21300, 0x21100, 0x21320};
    for (int page = 0; page < 4; ++page) {
        ASSERT_TRUE(t.user.clickTab(t.sheet()->hwnd(), page));
        t.m.runFor(ms(300));
        ASSERT_TRUE(t.user.clickButton(t.sheet()->hwnd(), 9));
        t.m.runFor(ms(100));
        ASSERT_FALSE(t.desk.helpCalls().empty());
        EXPECT_EQ(t.desk.helpCalls().back().data, contexts[page]) << page;
        // F1 reaches the sheet as WM_HELP. The message is posted, so it is handled only when the
        // machine runs on.
        win32::PostMessage(t.sheet()->hwnd(), win32::WM_HELP, 0, 0);
        t.m.runFor(ms(100));
        EXPECT_EQ(t.desk.helpCalls().back().data, contexts[page]) << page;
    }
    // Both ways give the same context, so a key press that did nothing would pass the check above
    // on the button's call. The total of two calls for each of four pages rules that out.
    EXPECT_EQ(t.desk.helpCalls().size(), 8u);
    t.closeSheet();
}

}  // namespace
