#include "monitor/log/log_settings.h"

#include "monitor/log/log_file.h"
#include "monitor/log/reg_dword.h"
#include "monitor/resources.h"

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
    for (const KindDefaults& d : kDefaults)
        if (d.kind == kind) return &d;
    return nullptr;
}

}  // namespace

LogSettings InitialLogSettings(const Monitor& m, uint32_t kind) {
    LogSettings s;
    s.kind = kind;
    if (const KindDefaults* d = defaultsOf(kind)) {
        s.interval = GetRegDword(m, d->intervalValue, kDefaultInterval);
        s.fileName = LoadText(m, d->fileText);
        s.comment = d->comment;
        s.buttonText = LoadText(m, kStartText);
    }
    return s;
}

void SaveLogInterval(const Monitor& m, const LogSettings& s) {
    if (const KindDefaults* d = defaultsOf(s.kind)) SetRegDword(m, d->intervalValue, s.interval);
}

void LogSheetClosing(const Monitor& m, const LogSettings& s) {
    if (s.mode != NoLog) WriteSessionEnd(m, s.kind, s.fileName);
    SaveLogInterval(m, s);
}

}  // namespace monitor
