// The site monitor on a whole machine: the real driver, the simulated RQ630
// in an air of three access points of the connected network, one of another
// network and a peer-to-peer cell, and SMKIV's core on the simulated clock,
// its sheet opened from the status window and driven by a scripted user.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/host/test_machine.h"
#include "monitor/app.h"
#include "monitor/monitor_parts.h"
#include "monitor/reg_dword.h"
#include "monitor/site_sheet.h"
#include "monitor/tests/machine_file.h"
#include "monitor/tests/program_folder.h"
#include "platform/ui/controls.h"
#include "platform/ui/desktop.h"
#include "platform/ui/user.h"
#include "platform/ui/user32.h"
#include "sim/air/scenario.h"

namespace {

namespace fs = std::filesystem;
using sched::ms;
using sched::seconds;
using K = sim::air::Event::Kind;

constexpr const char* kHome = "02544EAA0001";
constexpr const char* kLobby = "02544EAA0003";
constexpr const char* kHall = "02544EAA0004";

sim::air::AccessPoint ap(const std::string& name, uint8_t last, const std::string& ssid,
                         uint16_t channel, uint8_t signal, uint16_t capability = 0x0001) {
    sim::air::AccessPoint a;
    a.name = name;
    a.bssid = {0x02, 0x54, 0x4E, 0xAA, 0x00, last};
    a.ssid = ssid;
    a.channel = channel;
    a.signal = signal;
    a.noise = 40;
    a.capability = capability;
    return a;
}

// Three access points of "tarnet" (the first names the second in its
// station list), one of "office" and a peer-to-peer cell.
sim::air::Scenario siteScenario(std::vector<sim::air::Event> timeline = {}) {
    sim::air::Scenario s;
    sim::air::AccessPoint home = ap("Tarnet-AP-1", 0x01, "tarnet", 3, 120);
    home.host = std::array<uint8_t, 4>{192, 168, 0, 1};
    home.stationList = {{{0x02, 0x54, 0x4E, 0xAA, 0x00, 0x03}, "Lobby"}};
    s.accessPoints = {
        home, ap("Tarnet-AP-3", 0x03, "tarnet", 6, 100), ap("Tarnet-AP-4", 0x04, "tarnet", 11, 90),
        ap("Office-AP", 0x10, "office", 1, 80), ap("Adhoc-Cell", 0x20, "adhoc", 6, 70, 0x0002)};
    s.timeline = std::move(timeline);
    return s;
}

class SiteOnMachine : private monitor::testing::BinFolder {
  public:
    SiteOnMachine(win32::Edition edition, sim::air::Scenario s)
        : m(options(edition, std::move(s))) {
        fs::create_directories(work() / "log");
        fs::current_path(work());
        desk.setMessageBoxResponder([this](const ui::MessageBoxRecord& r) {
            boxes.push_back(r.text);
            return ui::Reply::press(win32::IDOK);
        });
    }
    ~SiteOnMachine() {
        desk.shutdown();
        m.runFor(ms(10));
        fs::current_path(fs::temp_directory_path());
    }
    static machine::TestMachineOptions options(win32::Edition edition, sim::air::Scenario s) {
        machine::TestMachineOptions o;
        o.edition = edition;
        o.adapters = 1;
        o.scenario = std::move(s);
        return o;
    }
    fs::path work() const { return m.dir() / "c" / "work"; }

    // Starts the monitor with its status window and waits for the link.
    void start() {
        const machine::HostReport report = m.start();
        ASSERT_TRUE(report.ok) << report.text();
        const std::string line = std::string(monitor::testing::kProgram) + " /m";
        m.scheduler().spawn(
            [this, line] {
                monitor::RunStatusMonitor({line, monitor::testing::kProgram}, *seam, parts,
                                          *services);
            },
            {"ui"});
        for (int i = 0; i < 30 && !linked(); ++i) m.runFor(ms(500));
        ASSERT_TRUE(linked());
    }
    bool linked() { return parts.monitor() && parts.monitor()->card.portStatus == 4; }
    // "&Standort überwachen" from the status window's menu.
    void openSheet(sched::Nanos settle = seconds(3)) {
        ASSERT_NE(parts.statusWindow(), nullptr);
        requestsAtOpen = m.requests().entries().size();
        ASSERT_TRUE(user.chooseMenuItem(parts.statusWindow()->hwnd(), 32805));
        m.runFor(settle);
        ASSERT_NE(sheet(), nullptr);
    }
    void closeSheet() {
        ASSERT_TRUE(user.clickButton(sheet()->hwnd(), win32::IDCANCEL));
        m.runFor(ms(300));
        ASSERT_EQ(sheet(), nullptr);
    }
    monitor::Cmonsheet* sheet() { return parts.siteMonitor(); }
    win32::HWND table() { return sheet()->tablePage().hwnd(); }
    win32::HWND networks() { return sheet()->networkPage().hwnd(); }
    std::string text(win32::HWND h) {
        char buffer[256] = {};
        win32::GetWindowText(h, buffer, sizeof buffer);
        return buffer;
    }
    // The shown cells of a table column, top to bottom.
    std::vector<std::string> column(int c) {
        std::vector<std::string> out;
        for (int row = 0; row < monitor::Cmontst::kRows; ++row) {
            const win32::HWND cell = sheet()->tablePage().cell(c, row);
            if (win32::IsWindowVisible(cell)) out.push_back(text(cell));
        }
        return out;
    }
    std::string listText(win32::HWND list, int item, int sub) {
        char buffer[128] = {};
        win32::ListView_GetItemText(list, item, sub, buffer, sizeof buffer);
        return buffer;
    }
    void chooseColumn(int c, int kind) {
        ASSERT_TRUE(user.chooseComboItem(win32::GetDlgItem(table(), 1044 + c), kind));
        m.runFor(ms(300));
    }
    // The scan requests since the sheet opened: 'P' a ScanSSID put, 'S' a scan.
    std::string scanRequests() {
        std::string out;
        const auto& all = m.requests().entries();
        for (size_t i = requestsAtOpen; i < all.size(); ++i) {
            if (all[i].kind == machine::DriverRequest::Kind::Put && all[i].code == 0xFCB2)
                out += 'P';
            if (all[i].kind == machine::DriverRequest::Kind::Action && all[i].code == 6) out += 'S';
        }
        return out;
    }

    machine::TestMachine m;
    ui::Desktop desk;
    ui::User user;
    std::unique_ptr<monitor::RequestSeam> seam = monitor::makeLibrarySeam();
    monitor::MonitorParts parts;
    std::unique_ptr<monitor::StartServices> services = monitor::makeProcessStartServices();
    std::vector<std::string> boxes;
    size_t requestsAtOpen = 0;
};

class SiteMonitorScans : public ::testing::TestWithParam<win32::Edition> {};

TEST_P(SiteMonitorScans, OpensOnTheConnectedNetworkScansEverySecondAndDropsALostAccessPoint) {
    const bool xp = GetParam() == win32::Edition::WinXP;
    SiteOnMachine t(GetParam(), siteScenario({{seconds(30), "Tarnet-AP-4", K::OutOfRange, 0}}));
    t.start();
    ASSERT_LT(t.m.scheduler().now(), seconds(25));
    t.openSheet();
    EXPECT_EQ(t.sheet()->activePage(), &t.sheet()->tablePage());
    EXPECT_EQ(t.text(win32::GetDlgItem(t.sheet()->hwnd(), 2003)), "tarnet");
    EXPECT_EQ(t.text(win32::GetDlgItem(t.sheet()->hwnd(), 2000)), "Netzwerkname :");
    // The default columns: address, SNR bar, channel; in the order the
    // scans found them.
    EXPECT_EQ(t.sheet()->tablePage().columnKinds(), (std::array<int, 7>{1, 3, 9, 0, 0, 0, 0}));
    EXPECT_EQ(t.column(0), (std::vector<std::string>{kHome, kLobby, kHall}));
    EXPECT_EQ(t.column(1).size(), 3u);
    EXPECT_EQ(t.column(2), (std::vector<std::string>{"3", "6", "11"}));
    EXPECT_FALSE(win32::IsWindowVisible(win32::GetDlgItem(t.table(), 1220)));

    // The access point the probe's station list named carries its name.
    t.chooseColumn(1, 2);
    EXPECT_EQ(t.column(1), (std::vector<std::string>{"Tarnet-AP-1", "*Lobby", "Unbekannt"}));
    EXPECT_TRUE(win32::IsWindowVisible(win32::GetDlgItem(t.table(), 1220)));

    // About one scan a second; on XP each asks for the name first.
    const size_t before = t.scanRequests().size();
    t.m.runFor(seconds(5));
    const std::string scans = t.scanRequests().substr(before);
    const auto n = std::count(scans.begin(), scans.end(), 'S');
    EXPECT_GE(n, 4);
    EXPECT_LE(n, 6);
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
    auto slotOf = [&](uint8_t last) {
        for (int i = 0; i < monitor::ScanTable::kEntries; ++i)
            if (table.entry(i).bssid[5] == last && table.entry(i).used()) return i;
        return -1;
    };
    const int hall = slotOf(0x04), home = slotOf(0x01);
    ASSERT_GE(hall, 0);
    while (t.m.scheduler().now() < seconds(60) && table.entry(hall).missedCount < 9)
        t.m.runFor(ms(250));
    t.m.runFor(ms(250));
    ASSERT_EQ(table.entry(hall).missedCount, 9);
    EXPECT_EQ(t.column(0).size(), 3u);
    const int seen = table.entry(home).seenCount;
    while (t.m.scheduler().now() < seconds(60) && table.entry(home).seenCount == seen)
        t.m.runFor(ms(250));
    t.m.runFor(ms(250));
    EXPECT_EQ(slotOf(0x04), -1);
    EXPECT_EQ(t.column(0), (std::vector<std::string>{kHome, kLobby}));
    t.closeSheet();
}

INSTANTIATE_TEST_SUITE_P(Editions, SiteMonitorScans,
                         ::testing::Values(win32::Edition::WinXP, win32::Edition::Win98),
                         [](const auto& info) {
                             return info.param == win32::Edition::WinXP ? "Xp" : "Win98";
                         });

}  // namespace
