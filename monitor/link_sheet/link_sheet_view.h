// What the link test sheet's pages see of their sheet: the tool sheets' view
// of the monitor and the engine, the log button, the test pages that come and go, and help.
#pragma once

#include "monitor/link_engine.h"
#include "monitor/tool_sheet.h"
#include "monitor/tool_sheet_host.h"
#include "platform/ui/types.h"

namespace monitor {

class LinkSheetView : public LogButton {
  public:
    virtual ~LinkSheetView() = default;
    virtual ToolSheetHost& host() = 0;
    virtual LinkEngine& test() = 0;
    virtual bool resultsShown() const = 0;
    virtual void AddTestPages() = 0;
    virtual void RemoveTestPages() = 0;
    virtual void OpenHelp(const char* topic, win32::UINT context) = 0;
};

}  // namespace monitor
