// The monitor's own settings: DWORD values under its key (text 1506) in
// HKEY_LOCAL_MACHINE.
#pragma once

#include <cstdint>
#include <string_view>

namespace monitor {

class MonitorHost;

// The value, or fallback when it is missing, unreadable or 0xFFFFFFFF.
uint32_t GetRegDword(const MonitorHost& host, std::string_view name, uint32_t fallback);
// 1 when written, else 0.
int SetRegDword(const MonitorHost& host, std::string_view name, uint32_t value);

}  // namespace monitor
