#include "applet/tests/scan_names.h"

#include <algorithm>

#include "applet/status/scan_list.h"

namespace applettest {

status::Ref<status::IScanListItem> scanListOf(const std::vector<std::string>& names) {
    status::Ref<status::CScanListItem> list(new status::CScanListItem);
    for (const std::string& name : names) {
        uint8_t entry[status::kScanEntryBytes] = {};
        entry[0] = 1;
        entry[16] = static_cast<uint8_t>(name.size());
        std::copy(name.begin(), name.end(), entry + 18);
        status::Ref<status::CScanEntry> held(new status::CScanEntry(entry));
        list->add(held.get());
    }
    return status::Ref<status::IScanListItem>(list.get());
}

}  // namespace applettest
