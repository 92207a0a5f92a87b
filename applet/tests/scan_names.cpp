/*
 * Encodes each name as the raw bytes of a scan entry and lets CScanEntry read them back, so the
 * list passes through the status area's own parsing rather than being filled in by hand.
 */
#include "applet/tests/scan_names.h"

#include "applet/status/scan_list.h"
#include "testing/driver_records.h"

namespace applettest {

status::Ref<status::IScanListItem> scanListOf(const std::vector<std::string>& names) {
    status::Ref<status::CScanListItem> list(new status::CScanListItem);
    for (const std::string& name : names) {
        const auto entry = fakes::scanEntryBytes(
            fakes::scanEntryOf(1, {}, name, static_cast<uint16_t>(name.size())));
        status::Ref<status::CScanEntry> held(new status::CScanEntry(entry.data()));
        list->add(held.get());
    }
    return status::Ref<status::IScanListItem>(list.get());
}

}  // namespace applettest
