// The site monitor (the status window's "&Standort überwachen"): a tool
// sheet that asks the adapter for a scan about once a second, keeps the
// scan table current, shows it on its pages and logs it.
#pragma once

#include <cstdint>

#include "monitor/log/log_info_dlg.h"
#include "monitor/log/log_page.h"
#include "monitor/log/log_settings.h"
#include "monitor/site/log_monitor.h"
#include "monitor/site/site_names_page.h"
#include "monitor/site/site_network_page.h"
#include "monitor/site/site_table_page.h"
#include "monitor/status_anim.h"
#include "monitor/tool_sheet.h"

namespace monitor {

class Cmonsheet : public CStelSheet, private SiteSheetLink {
  public:
    static constexpr win32::UINT_PTR kTimer = 1;
    static constexpr win32::UINT kTickMs = 250;

    Cmonsheet(SiteContext& c, win32::HWND parent);

    // Every 250 ms while the sheet runs.
    void Tick();

    Cmondet& networkPage() { return network_; }
    Cmontst& tablePage() { return table_; }
    CPgLog& logPage() { return logPage_; }
    Cmonatb& namesPage() { return names_; }
    const LogSettings& logSettings() const { return log_; }

  protected:
    win32::BOOL onInitDialog() override;

  private:
    void ShowNetworkText() override;
    void ShowTablePage() override;
    void ToggleLogButton() override;
    void requestScan();
    void createStatic(int id, int x, int y, int width, int height, win32::DWORD style,
                      const std::string& text);
    win32::LRESULT onHelp();

    SiteContext& c_;
    LogSettings log_;
    Cmondet network_;
    Cmontst table_;
    CPgLog logPage_;
    Cmonatb names_;
    MonitorLog monitorLog_;
    win32::HFONT font_ = nullptr;
    CStatusAnim anim_;
    uint64_t automaticCounter_ = 0;
    win32::HICON icon_ = nullptr;
};

}  // namespace monitor
