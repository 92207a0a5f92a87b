// The log settings page in a tool sheet of its own beside a second page,
// opened on the simulated clock and driven by a scripted user: what the log
// page's tests and the link test log's tests share.
#pragma once

#include <memory>
#include <string>

#include "monitor/log/log_page.h"
#include "monitor/tests/log_fixture.h"
#include "monitor/tool_sheet.h"
#include "platform/ui/controls.h"
#include "platform/ui/user32.h"

namespace monitor::testing {

inline constexpr const char* kLog = "log\\link.log";

class LogSheet : public CStelSheet {
  public:
    LogSheet(const MonitorHost& host, LogSettings& s)
        : CStelSheet(host, 2562, nullptr, 0), log(host, s), other(104, host.resourceLibrary()) {
        addHeaderFlags(win32::PSH_HASHELP);
        log.SetPosition(kToolPageX, kToolPageY);
        addPage(&log);
        addPage(&other);
    }
    CPgLog log;
    ui::PropertyPage other;
};

class LogPage : public testing::LogFixture {
  protected:
    std::unique_ptr<LogSheet> sheet;
    win32::HWND sheetWindow = nullptr;

    ~LogPage() override { closeDesk(); }
    void open() {
        sheet = std::make_unique<LogSheet>(toolHost, s);
        onCpu([this] { sheet->doModal(); });
        sheetWindow = desk.activeModal();
        ASSERT_TRUE(sheetWindow);
    }
    CPgLog& page() { return sheet->log; }
    win32::HWND ctl(int id) const { return win32::GetDlgItem(sheet->log.hwnd(), id); }
    std::string text(win32::HWND w) const {
        char buffer[300] = {};
        win32::GetWindowText(w, buffer, sizeof buffer);
        return buffer;
    }
    bool checked(int id) const {
        return win32::SendMessage(ctl(id), win32::BM_GETCHECK, 0, 0) == win32::BST_CHECKED;
    }
    bool enabled(int id) const { return win32::IsWindowEnabled(ctl(id)); }
    void settle(sched::Nanos t = sched::ms(5)) { cpu.runFor(t); }
    void click(int id) {
        ASSERT_TRUE(user.clickButton(page().hwnd(), id)) << id;
        settle();
    }
    void setName(const std::string& name) { win32::SetWindowText(ctl(1040), name.c_str()); }
    // The sheet's tick makes Apply the action button.
    win32::HWND applyButton() const { return win32::GetDlgItem(sheetWindow, win32::ID_APPLY_NOW); }
    void apply() {
        page().ApplyLogButton(applyButton(), true);
        ASSERT_TRUE(user.clickButton(sheetWindow, win32::ID_APPLY_NOW));
        settle();
    }
    // Leaving the page validates it.
    void leave() {
        ASSERT_TRUE(user.clickTab(sheetWindow, 1));
        settle();
    }
    int comboCount() const {
        return static_cast<int>(win32::SendMessage(ctl(1040), win32::CB_GETCOUNT, 0, 0));
    }
};

}  // namespace monitor::testing
