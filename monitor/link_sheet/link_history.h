// The link test's history page (dialog 162): the last 60 samples of a
// minute, an hour or a day, as lines or as range bars, for this station
// and for the test station.
#pragma once

#include "monitor/link_sheet/history_plot.h"
#include "monitor/link_statistics.h"
#include "monitor/tool_sheet.h"
#include "platform/ui/framework.h"

namespace monitor {

class LinkSheetView;

class CPgHistory : public LoggingToolPage {
  public:
    explicit CPgHistory(LinkSheetView& sheet);
    ~CPgHistory() override;

    // Once a second while the page is active.
    void DrawHistory();
    int ticksPerSample() const { return ticksPerSample_; }
    int channel() const { return channel_; }
    int displayKind() const { return kind_; }

  protected:
    win32::BOOL onInitDialog() override;
    win32::BOOL onSetActive() override;

  private:
    void DrawGraph(int control, const LinkStat& a, const LinkStat* b, int scale, bool bars);
    void OnTimeFrame();

    LinkSheetView& sheet_;
    bool frameRedraw_ = true;
    int ticksPerSample_ = 4;
    int channel_ = 1;
    int kind_ = 0;
    win32::HPEN black_ = nullptr, dottedRed_ = nullptr, green_ = nullptr;
};

}  // namespace monitor
