// The link test's results page (dialog 105): frames sent, received and
// lost, signal, noise and their distance on both sides with their bars,
// the frames per rate, and the two addresses.
#pragma once

#include "monitor/link_statistics.h"
#include "monitor/tool_sheet.h"
#include "platform/ui/framework.h"

namespace monitor {

class LinkSheetView;

// The help context of "&Tipps" for the partner's replies and losses, 0 for
// none.
win32::UINT LinkTipsContext(bool replySeen, const LinkTestStation& station);

class Clinkres : public LoggingToolPage {
  public:
    explicit Clinkres(LinkSheetView& sheet);

    // Once a second while the page is active; replying: the engine's replySeen.
    void RefreshResults(bool replying);
    void LinkTips();
    bool frozen() const { return frozen_; }

  protected:
    win32::BOOL onInitDialog() override;
    win32::BOOL onSetActive() override;
    void onReset() override;

  private:
    struct Side;
    void RefreshSide(const Side& side, unsigned signal, unsigned noise, unsigned snr,
                     int qualityClass);
    void SetRateLabels();
    void ToggleFrozen();

    LinkSheetView& sheet_;
    bool frozen_ = false;
    bool repaint_ = false;
};

}  // namespace monitor
