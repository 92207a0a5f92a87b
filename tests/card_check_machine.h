// A whole machine with the status monitor running and a scripted user at
// its card check sheet: the real driver, the simulated RQ630, SMKIV as the
// user-interface task on the simulated clock.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "machine/host/test_machine.h"
#include "monitor/app.h"
#include "monitor/tests/inert_areas.h"
#include "monitor/tests/program_folder.h"
#include "monitor/tray/tray_dlg.h"
#include "platform/ui/desktop.h"
#include "platform/ui/propsheet.h"
#include "platform/ui/user.h"
#include "platform/ui/user32.h"

namespace cardcheck {

using sched::ms;
using sched::seconds;
using Kind = machine::DriverRequest::Kind;
using Edition = win32::Edition;

inline constexpr const char* kStatusCaption = "norvex wireless networking Stelmon";
inline constexpr const char* kSheetCaption = "norvex wireless networking Stelmon - Diagnose";
inline const std::vector<uint16_t> kCheckActions = {11, 4, 12,
                                                    0x80};  // block, self-test, unblock, apply

// Result fields of the page, and what the scripted user reads in them.
inline constexpr int kFields[] = {1215, 1216, 1211, 1210, 1217, 1212, 1213};
inline const std::string kNotTested = "Nicht getestet", kOk = "OK", kNotOk = "Nicht OK";

class CardCheck : private monitor::testing::BinFolder {
  public:
    explicit CardCheck(machine::TestMachineOptions o) : m(std::move(o)) {
        desk.setMessageBoxResponder(
            [](const ui::MessageBoxRecord&) { return ui::Reply::press(win32::IDOK); });
    }
    ~CardCheck() {
        desk.shutdown();
        m.runFor(ms(10));
    }
    static machine::TestMachineOptions on(Edition edition) {
        machine::TestMachineOptions o;
        o.edition = edition;
        return o;
    }
    static machine::TestMachineOptions with(
        Edition edition, const std::function<void(sim::rq630::AdapterOptions&)>& change) {
        machine::TestMachineOptions o = on(edition);
        sim::rq630::AdapterOptions a = machine::deviceOptions(1);
        change(a);
        o.devices.push_back(a);
        return o;
    }

    // Boots the machine and starts the monitor with its status window.
    void start(sched::Nanos settle = seconds(6)) {
        const machine::HostReport report = m.start();
        ASSERT_TRUE(report.ok) << report.text();
        const std::string line = std::string(monitor::testing::kProgram) + " /m";
        m.scheduler().spawn(
            [this, line] {
                exitCode = monitor::RunStatusMonitor({line, monitor::testing::kProgram}, *seam,
                                                     parts, *services);
            },
            {"ui"});
        m.runFor(settle);
    }
    // "&Erweitert" > "&Kartendiagnose" in the status window.
    void openSheet() {
        const win32::HWND status = desk.findTopLevel(kStatusCaption);
        ASSERT_TRUE(status);
        ASSERT_TRUE(user.chooseMenuItem(status, monitor::cmd::CardCheck));
        m.runFor(ms(100));
        ASSERT_TRUE(sheet());
    }
    // The check as the user runs it: press, then wait for the page's timer.
    void checkNow(sched::Nanos wait = seconds(2)) {
        m.requests().clear();
        click(1017);
        m.runFor(wait);
    }
    win32::HWND sheet() const { return desk.findTopLevel(kSheetCaption); }
    win32::HWND page() const {
        return reinterpret_cast<win32::HWND>(
            win32::SendMessage(sheet(), win32::PSM_GETCURRENTPAGEHWND, 0, 0));
    }
    std::string field(int id) const { return text(win32::GetDlgItem(page(), id)); }
    std::string sheetItem(int id) const { return text(win32::GetDlgItem(sheet(), id)); }
    static std::string text(win32::HWND w) {
        char buffer[600] = {};
        win32::GetWindowText(w, buffer, sizeof buffer);
        return buffer;
    }
    bool enabled(int id) const { return win32::IsWindowEnabled(win32::GetDlgItem(page(), id)); }
    void click(int id) {
        ASSERT_TRUE(user.clickButton(page(), id)) << id;
        m.runFor(ms(20));
    }
    // The help context the last help call opened.
    uintptr_t helpOpened() const {
        return desk.helpCalls().empty() ? 0 : desk.helpCalls().back().data;
    }
    std::vector<uint16_t> actions() { return m.requests().codes(Kind::Action); }
    monitor::Monitor& mon() { return *parts.monitor(); }

    machine::TestMachine m;
    ui::Desktop desk;
    ui::User user;
    std::unique_ptr<monitor::RequestSeam> seam = monitor::makeLibrarySeam();
    monitor::testing::CoreAreas parts;
    std::unique_ptr<monitor::StartServices> services = monitor::makeProcessStartServices();
    int exitCode = -1;
};

}  // namespace cardcheck
