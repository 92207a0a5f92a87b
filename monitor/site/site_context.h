// What the site monitor's sheet and pages share: the tool sheets' view of
// the monitor, the program's
// scan table, the access points' names and the link-test engine (whose
// start time the selected network restarts), and the sheet's own services.
#pragma once

#include <cstdint>
#include <string>

#include "monitor/ap_names.h"
#include "monitor/link_engine.h"
#include "monitor/scan_view.h"
#include "monitor/tool_sheet.h"
#include "monitor/tool_sheet_host.h"

namespace monitor {

struct SiteContext {
    ToolSheetHost& host;
    ScanView& table;
    ApNames& names;
    LinkEngine& engine;
};

// The sheet as its pages call it.
class SiteSheetLink : public LogButton {
  public:
    virtual ~SiteSheetLink() = default;
    virtual void ShowNetworkText() = 0;
    virtual void ShowTablePage() = 0;
};

// The network of entry i becomes the selected one (nothing for i < 0).
void SelectNetworkOf(SiteContext& c, int32_t i);
// The selected network's name when it is the connected one, else "Andere".
std::string NetworkText(const SiteContext& c);
// The access point's display name, "Unbekannt" when none is known.
std::string ApDisplayName(const SiteContext& c, const Mac& bssid);
// The address as twelve hexadecimal digits, or the mask for an access point
// of a network other than the connected one.
std::string ShownAddress(const SiteContext& c, const ScanTableEntry& e);

// A column of a report list view.
void AddListColumn(win32::HWND list, int index, const std::string& title, int format, int width);

}  // namespace monitor
