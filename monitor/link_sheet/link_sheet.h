// The link test sheet: drives the link-test engine every 250 ms, shows the
// channel, the two stations and the link above the tabs, and holds the
// selection, results, history and log pages.
#pragma once

#include <cstdint>

#include "monitor/link_engine.h"
#include "monitor/link_sheet/link_history.h"
#include "monitor/link_sheet/link_log.h"
#include "monitor/link_sheet/link_results.h"
#include "monitor/link_sheet/link_selection.h"
#include "monitor/link_sheet/link_sheet_view.h"
#include "monitor/log/log_page.h"
#include "monitor/log/log_settings.h"
#include "monitor/status_anim.h"
#include "monitor/tool_sheet.h"

namespace monitor {

class Clinksheet : public CStelSheet, public LinkSheetView {
  public:
    Clinksheet(ToolSheetHost& host, LinkEngine& test, win32::HWND parent);
    ~Clinksheet() override;

    ToolSheetHost& host() override { return host_; }
    LinkEngine& test() override { return test_; }
    Clinksel& selectionPage() { return selection_; }
    Clinkres& resultsPage() { return results_; }
    CPgHistory& historyPage() { return history_; }
    CPgLog& logPage() { return log_; }
    LogSettings& logSettings() { return settings_; }

    void ToggleLogButton() override;
    bool resultsShown() const override { return pageIndex(&results_) >= 0; }
    void AddTestPages() override;
    void RemoveTestPages() override;
    void OpenHelp(const char* topic, win32::UINT context) override {
        OpenToolHelp(host_, topic, context);
    }

  protected:
    win32::BOOL onInitDialog() override;
    win32::LRESULT windowProc(win32::UINT message, win32::WPARAM wParam,
                              win32::LPARAM lParam) override;

  private:
    void Tick();
    void EverySecond();
    void StartLinkTimer();
    void CreateStatusControls();

    ToolSheetHost& host_;
    LinkEngine& test_;
    Clinksel selection_;
    Clinkres results_;
    CPgLog log_;
    CPgHistory history_;
    win32::HFONT font_ = nullptr;
    win32::UINT timerId_ = 0;
    win32::UINT timerPeriod_ = 250;
    uint64_t autoLogCounter_ = 0;
    LogSettings settings_;
    LinkLog linkLog_;
    CStatusAnim anim_;
    win32::HICON icon_ = nullptr;
    // Ticks with the test running, and the quarter-seconds of the display.
    uint32_t ticks_ = 0, displayCount_ = 0, searchCount_ = 0;
    // The partner's address at the last check, and its slot.
    Mac partner_{};
    size_t partnerSlot_ = 0;
};

}  // namespace monitor
