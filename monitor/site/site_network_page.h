// The site monitor's network selection page (dialog 150): the networks the
// scans found, with their type, access-point count and channels; choosing
// one shows its access points on the table page.
#pragma once

#include <vector>

#include "monitor/site/site_context.h"
#include "monitor/tool_sheet.h"
#include "platform/ui/framework.h"

namespace monitor {

class Cmondet : public LoggingToolPage {
  public:
    static constexpr win32::WORD kDialogId = 150;

    Cmondet(SiteContext& c, SiteSheetLink& sheet);

    // Once per tick while the page is shown: the list anew after a scan
    // was asked for or the page was entered.
    void FillNetworkList();
    void TakeFocus();
    // 1 when the chosen network may be monitored, 0 when the page stays.
    int CheckNetworkChoice();

    int positionToSelect() const { return selectPosition_; }
    const std::vector<NetworkGroup>& networks() const { return networks_; }

  protected:
    win32::BOOL onInitDialog() override;
    win32::BOOL onSetActive() override;
    win32::BOOL onKillActive() override;

  private:
    void selectRemembered();

    SiteContext& c_;
    SiteSheetLink& sheet_;
    int selectPosition_ = 0;
    bool focusPending_ = false;
    bool refreshPending_ = true;
    std::vector<NetworkGroup> networks_;
};

}  // namespace monitor
