// The status window's "&Verbindung testen": the link test sheet, modal.
#include "monitor/link_sheet/link_sheet.h"
#include "monitor/monitor_parts.h"

namespace monitor {

void MonitorParts::Clinksheet() {
    monitor::Clinksheet sheet(*m_, *linkTest_, nullptr);
    sheet.doModal();
}

}  // namespace monitor
