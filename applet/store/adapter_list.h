// The adapter list's making: one record per installed adapter, in the
// locator's order, at most 10, built at the start of an entry; the core
// keeps it in the applet's state and frees it at the entry's end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "applet/applet_state.h"

namespace applet {

uint32_t BuildAdapterList(std::string_view baseKey, std::string_view productCode);
int AddAdapterRecord(const std::string& driverKey, const std::string& description, int busType);

}  // namespace applet
