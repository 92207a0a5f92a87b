/*
 * Supplies a sheet's starting settings and stores what outlasts the sheet. Only the interval goes
 * to the registry, under a value name looked up by kind, so the two kinds keep separate intervals;
 * the rest starts from the defaults table, the host's texts or the struct's initial values.
 */
#include "monitor/log/log_settings.h"

#include "monitor/log/log_file.h"
#include "monitor/log/reg_dword.h"
#include "monitor/monitor_host.h"

namespace monitor {

namespace {

struct KindDefaults {
    uint32_t kind;
    const char* intervalValue;
    unsigned fileText;
    const char* comment;
};

constexpr uint32_t kDefaultInterval = 25;
constexpr unsigned kStartText = 2589;

constexpr KindDefaults kDefaults[] = {
    {kLinkLogKind, "Loginterval_L", 1613, "user text"},
    {kMonitorLogKind, "Loginterval_M", 1614, ""},
};

const KindDefaults* defaultsOf(uint32_t kind) {
    // The match is exact: kind 4 finds nothing, starts with interval 0 and saves none later.
    for (const KindDefaults& d : kDefaults)
        if (d.kind == kind) return &d;
    return nullptr;
}

}  // namespace

LogSettings InitialLogSettings(const MonitorHost& host, uint32_t kind) {
    LogSettings s;
    s.kind = kind;
    if (const KindDefaults* d = defaultsOf(kind)) {
        s.interval = GetRegDword(host, d->intervalValue, kDefaultInterval);
        s.fileName = host.Text(d->fileText);
        s.comment = d->comment;
        s.buttonText = host.Text(kStartText);
    }
    return s;
}

void SaveLogInterval(const MonitorHost& host, const LogSettings& s) {
    if (const KindDefaults* d = defaultsOf(s.kind)) SetRegDword(host, d->intervalValue, s.interval);
}

void LogSheetClosing(const MonitorHost& host, const LogSettings& s) {
    // Manual sessions get their end block too, as only NoLog is left out.
    if (s.mode != NoLog) WriteSessionEnd(host, s.kind, s.fileName);
    SaveLogInterval(host, s);
}

}  // namespace monitor
