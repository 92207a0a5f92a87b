// A machine for the site monitor: the real driver, the simulated RQ630 in an
// air of three access points of the connected network, one of another
// network and a peer-to-peer cell, and SMKIV's core on the simulated clock
// with its status window open, from which the sheet is opened.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/host/test_machine.h"
#include "monitor/app.h"
#include "monitor/site/site_sheet.h"
#include "monitor/tests/inert_areas.h"
#include "monitor/tests/program_folder.h"
#include "platform/ui/controls.h"
#include "platform/ui/desktop.h"
#include "platform/ui/user.h"
#include "platform/ui/user32.h"
#include "testing/simulated_adapter.h"

namespace site_testing {

namespace fs = std::filesystem;
using sched::ms;
using sched::seconds;
using K = sim::air::Event::Kind;

inline constexpr const char* kHome = "02544EAA0001";
inline constexpr const char* kLobby = "02544EAA0003";
inline constexpr const char* kHall = "02544EAA0004";

inline sim::air::AccessPoint ap(const std::string& name, uint8_t last, const std::string& ssid,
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

// Three access points of "tarnet" (the first names the third in its
// station list), one of "office" and a peer-to-peer cell; the scans report
// them in this order.
inline sim::air::Scenario siteScenario(std::vector<sim::air::Event> timeline = {}) {
    sim::air::Scenario s;
    sim::air::AccessPoint home = ap("Tarnet-AP-1", 0x01, "tarnet", 3, 120);
    home.host = std::array<uint8_t, 4>{192, 168, 0, 1};
    home.stationList = {{{0x02, 0x54, 0x4E, 0xAA, 0x00, 0x03}, "Lobby"}};
    s.accessPoints = {
        home, ap("Tarnet-AP-4", 0x04, "tarnet", 11, 110), ap("Tarnet-AP-3", 0x03, "tarnet", 6, 100),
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
    monitor::testing::CoreAreas parts;
    std::unique_ptr<monitor::StartServices> services = monitor::makeProcessStartServices();
    std::vector<std::string> boxes;
    size_t requestsAtOpen = 0;
};

}  // namespace site_testing
