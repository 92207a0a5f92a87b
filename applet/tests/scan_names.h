// A scan list as the status area builds it from ScanResults entries, for the
// windows that show one.
#pragma once

#include <string>
#include <vector>

#include "applet/status_model.h"

namespace applettest {

// One access point for each name, in this order.
status::Ref<status::IScanListItem> scanListOf(const std::vector<std::string>& names);

}  // namespace applettest
