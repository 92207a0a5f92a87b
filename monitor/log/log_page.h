// The log settings page (dialog 154) that the link test and site monitor
// sheets add: it edits the sheet's LogSettings, checks the chosen file, and
// drives the sheet's action button and log icon.
#pragma once

#include <array>
#include <string>

#include "monitor/log/log_settings.h"
#include "monitor/tool_sheet.h"
#include "platform/ui/framework.h"

namespace monitor {

class MonitorHost;

class CPgLog : public ui::PropertyPage {
  public:
    static constexpr win32::WORD kDialogId = 154;

    CPgLog(const MonitorHost& host, LogSettings& settings);

    // Where the sheet puts the page when it is shown.
    void SetPosition(int x, int y) {
        x_ = x;
        y_ = y;
    }
    LogSettings& settings() { return s_; }

    void SetLogMode(uint32_t mode);
    void UpdateLogControls();
    // 1 when the settings were accepted, 0 when the page must stay.
    int ValidateLogSettings();
    void ToggleLogging();
    void UpdateLogButton();
    void ApplyLogButton(win32::HWND button, bool setText);
    void UpdateLogIcon(win32::HWND iconControl);
    void BrowseLogFile();
    // 1 when logging into fileName may go on, 0 when the user refused.
    int CheckLogFile();

  protected:
    win32::BOOL onInitDialog() override;
    win32::BOOL onSetActive() override;
    win32::BOOL onKillActive() override;
    win32::BOOL onApply() override;

  private:
    void addName(const std::string& name);
    void setIcon(win32::HWND control, size_t icon);

    const MonitorHost& host_;
    LogSettings& s_;
    int x_ = kToolPageX, y_ = kToolPageY;
    // Logging off, on, and a record just written.
    std::array<win32::HICON, 3> icons_{};
};

}  // namespace monitor
