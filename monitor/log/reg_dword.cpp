/*
 * Reads and writes DWORDs under one key in HKEY_LOCAL_MACHINE, the key text coming from the host.
 */
#include "monitor/log/reg_dword.h"

#include "adapter/lib/registry_helpers.h"
#include "monitor/monitor_host.h"
#include "monitor/texts.h"
#include "platform/win32/registry.h"

namespace monitor {

uint32_t GetRegDword(const MonitorHost& host, std::string_view name, uint32_t fallback) {
    uint32_t v = 0;
    if (!ReadRegDword(win32::HKEY_LOCAL_MACHINE, host.Text(sid::MonitorKey), name, v))
        return fallback;
    // 0xFFFFFFFF counts as not set, so a caller that stores it reads its fallback back.
    return v == 0xFFFFFFFF ? fallback : v;
}

int SetRegDword(const MonitorHost& host, std::string_view name, uint32_t value) {
    return WriteRegDword(win32::HKEY_LOCAL_MACHINE, host.Text(sid::MonitorKey), name, value);
}

}  // namespace monitor
