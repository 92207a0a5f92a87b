// The link test's selection page (dialog 153): the stations a search
// found, the last one found at the top, and the choice of the one to test.
#pragma once

#include "monitor/tool_sheet.h"
#include "platform/ui/framework.h"

namespace monitor {

class LinkSheetView;

class Clinksel : public LoggingToolPage {
  public:
    explicit Clinksel(LinkSheetView& sheet);

    void StartSearch();
    // The search ended: the stations found, the test pages back when any.
    void FillStationList();
    void ChooseStation();
    // On each tick while the page is active.
    void TakeFocus();

  protected:
    win32::BOOL onInitDialog() override;
    win32::BOOL onSetActive() override;
    win32::BOOL onKillActive() override;

  private:
    win32::HWND list() const { return item(kList); }
    static constexpr int kList = 1033, kSearch = 1021;

    LinkSheetView& sheet_;
    bool focusPending_ = false;
    int rememberedItem_ = 0;
};

}  // namespace monitor
