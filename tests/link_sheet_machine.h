// A whole machine (the real driver, the simulated RQ630 in a scenario's
// air) running SMKIV on the simulated clock with its status window, and a
// scripted user who opens the link test sheet from the window's menu.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "machine/host/test_machine.h"
#include "monitor/app.h"
#include "monitor/link_sheet/link_sheet.h"
#include "monitor/tests/inert_areas.h"
#include "monitor/tests/machine_file.h"
#include "monitor/tests/program_folder.h"
#include "monitor/tray/tray_dlg.h"
#include "platform/ui/controls.h"
#include "platform/ui/desktop.h"
#include "platform/ui/gdi.h"
#include "platform/ui/user.h"
#include "platform/ui/user32.h"
#include "platform/win32/time.h"
#include "testing/simulated_adapter.h"

namespace linksheet_test {

using sched::ms;
using sched::seconds;
using K = sim::air::Event::Kind;
using monitor::testing::kProgram;

inline constexpr const char* kStatusCaption = "norvex wireless networking Stelmon";
inline constexpr const char* kSheetTitle = "norvex wireless networking Stelmon - Verbindungstest";

inline sim::air::Station station(const std::string& name, uint8_t last, uint8_t signal) {
    sim::air::Station s;
    s.name = name;
    s.mac = {0x02, 0x54, 0x4E, 0xCC, 0x00, last};
    s.channel = 3;
    s.signal = signal;
    s.noise = 40;
    return s;
}

class LinkSheetMachine : private monitor::testing::BinFolder {
  public:
    ~LinkSheetMachine() {
        desk.shutdown();
        // The monitor ends before what it uses goes.
        for (int i = 0; m && i < 500 && !exited; ++i) m->runFor(ms(10));
        std::filesystem::current_path(home);
    }

    // adHoc: a peer-to-peer cell on channel 3 instead of the access point.
    void start(win32::Edition edition, sim::air::Scenario s, bool adHoc = false) {
        machine::TestMachineOptions o;
        o.edition = edition;
        o.scenario = std::move(s);
        m = std::make_unique<machine::TestMachine>(std::move(o));
        if (adHoc) {
            m->setDriverValue(1, "PortType", 3);
            m->setDriverValue(1, "OwnChannel", 3);
        }
        const machine::HostReport report = m->start();
        ASSERT_TRUE(report.ok) << report.text();
        // The monitor's logs go below its working directory, in the machine.
        const std::filesystem::path work = m->dir() / "c" / "Work";
        std::filesystem::create_directories(work / "log");
        std::filesystem::current_path(work);
        // Nothing waits for a person: a box that shows is answered and seen.
        desk.setMessageBoxResponder(
            [](const ui::MessageBoxRecord&) { return ui::Reply::press(win32::IDOK); });
        m->scheduler().spawn(
            [this] {
                monitor::RunStatusMonitor({std::string(kProgram) + " /m", kProgram}, *seam, parts,
                                          *services);
                exited = true;
            },
            {"ui"});
    }
    monitor::Monitor& mon() { return *parts.monitor(); }
    monitor::LinkTest& engine() { return parts.linkTest(); }
    // Runs until the adapter reports this port status and the status
    // window offers the link test (the access point answered, or a cell).
    void waitForPort(uint16_t status) {
        for (int i = 0; i < 60; ++i) {
            m->runFor(ms(500));
            if (parts.monitor() && mon().card.portStatus == status &&
                (mon().stations.accessPoint().answers || mon().card.state == 26))
                return;
        }
        FAIL() << "port status stays " << (parts.monitor() ? mon().card.portStatus : -1);
    }
    // The status window's "&Verbindung testen".
    void openSheet() {
        const win32::HWND status = desk.findTopLevel(kStatusCaption);
        ASSERT_TRUE(status);
        ASSERT_TRUE(user.chooseMenuItem(status, monitor::cmd::LinkTest));
        for (int i = 0; i < 100 && !sheet; ++i) {
            m->runFor(ms(10));
            window = desk.activeModal();
            sheet = dynamic_cast<monitor::Clinksheet*>(ui::Wnd::fromHandle(window));
        }
        ASSERT_TRUE(sheet);
    }
    void settle(sched::Nanos t = ms(20)) { m->runFor(t); }
    // F1 on the sheet: the help context it asked for, 0 for none.
    uintptr_t helpOnF1() {
        const size_t before = desk.helpCalls().size();
        win32::PostMessage(window, win32::WM_HELP, 0, 0);
        settle();
        return desk.helpCalls().size() > before ? desk.helpCalls().back().data : 0;
    }
    void air(const sim::air::Event& e) {
        m->run([&] { m->host().air().apply(e); });
    }
    // Runs until the current station got this many replies since the reset.
    void waitForReplies(uint32_t n) {
        for (int i = 0; i < 400 && engine().current().received < n; ++i) m->runFor(ms(10));
        ASSERT_EQ(engine().current().received, n);
    }
    std::string text(win32::HWND w) const {
        char buffer[300] = {};
        win32::GetWindowText(w, buffer, sizeof buffer);
        return buffer;
    }
    std::string text(ui::PropertyPage& page, int id) const {
        return text(win32::GetDlgItem(page.hwnd(), id));
    }
    std::string sheetText(int id) const { return text(win32::GetDlgItem(window, id)); }
    std::vector<std::string> texts(ui::PropertyPage& page, std::initializer_list<int> ids) const {
        std::vector<std::string> out;
        for (int id : ids) out.push_back(text(page, id));
        return out;
    }
    void clickTab(int index) {
        ASSERT_TRUE(user.clickTab(window, index));
        settle();
    }
    // The action button, once the sheet's tick has enabled it.
    void apply() {
        settle(ms(300));
        ASSERT_TRUE(user.clickButton(window, win32::ID_APPLY_NOW));
        settle(ms(200));
    }
    std::string linkLog() const { return monitor::testing::machineFile("log\\link.log"); }
    static size_t records(const std::string& log) {
        size_t n = 0;
        for (size_t at = log.find("\r\n,,20"); at != std::string::npos;
             at = log.find("\r\n,,20", at + 1))
            ++n;
        return n;
    }

    const std::filesystem::path home = std::filesystem::current_path();
    std::unique_ptr<machine::TestMachine> m;
    ui::Desktop desk;
    ui::User user;
    std::unique_ptr<monitor::RequestSeam> seam = monitor::makeLibrarySeam();
    monitor::testing::CoreAreas parts;
    std::unique_ptr<monitor::StartServices> services = monitor::makeProcessStartServices();
    win32::HWND window = nullptr;
    monitor::Clinksheet* sheet = nullptr;
    bool exited = false;
};

}  // namespace linksheet_test
