// The site monitor's AP names page (dialog 172): the selected network's
// access points with their names, and the user's own names for them, which
// go to aplist.txt.
#pragma once

#include "monitor/site/site_context.h"
#include "platform/ui/framework.h"

namespace monitor {

class Cmonatb : public ui::PropertyPage {
  public:
    static constexpr win32::WORD kDialogId = 172;

    explicit Cmonatb(SiteContext& c);

    void FillApList();
    // Stores the typed name for the typed address; false (a beep, the focus
    // on the address, both edits kept) unless the address is 12 hex digits.
    bool AddApName();
    void PickApName(int picked);

  protected:
    win32::BOOL onInitDialog() override;
    win32::BOOL onSetActive() override;

  private:
    SiteContext& c_;
    int lastPicked_ = -1;
};

}  // namespace monitor
