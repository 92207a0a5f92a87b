/*
 * Formats a link-test record as one comma-separated line. The two resource texts go through
 * LinkRecordFormats first, because LinkRecordLine hands them to snprintf with a fixed list of
 * arguments, and a text with other conversions would read those wrongly.
 */
#include "monitor/link_sheet/link_log_record.h"

#include <cstdio>

#include "base/fixed_text.h"
#include "monitor/log/log_file.h"
#include "monitor/monitor_host.h"

namespace monitor {

namespace {

constexpr unsigned kTimeText = 4200, kValuesText = 1615;

// The first snprintf measures, the second writes. The string is one longer in between to hold the
// terminating zero, which resize drops again. A format error or an empty result gives an empty
// string.
template <typename... Args>
std::string print(const char* format, Args... args) {
    const int n = std::snprintf(nullptr, 0, format, args...);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, args...);
    out.resize(static_cast<size_t>(n));
    return out;
}

int at(const std::array<uint32_t, kChannels>& values, size_t channel) {
    return static_cast<int>(values[channel]);
}
int dbmAt(const std::array<uint32_t, kChannels>& values, size_t channel) {
    return RawToDbm(values[channel]);
}

}  // namespace

LinkRecordFormats LinkRecordFormats::checked(const std::string& timeText,
                                             const std::string& valuesText) {
    return {CheckedFormat(timeText, kShippedTimeFormat),
            CheckedFormat(valuesText, kShippedLinkValuesFormat)};
}

LinkRecordFormats LinkRecordFormats::of(const MonitorHost& host) {
    return checked(host.Text(kTimeText), host.Text(kValuesText));
}

std::string LinkRecordLine(const LinkRecordFormats& f, const LinkRecordFields& r,
                           const LinkTestStation& s) {
    // A channel beyond the arrays falls back to 0, the one used for records outside permanent
    // logging.
    const size_t c = r.statChannel < kChannels ? r.statChannel : 0;
    std::string line = ",," + FormatTimeWith(f.time, r.start);
    line += print(",%8ld", r.duration);
    line += print(",%2d", r.channel);
    const std::string name(textOf(s.name));
    if (name.empty())
        line += "," + MacDigits(r.bssid);
    else
        line += print(",%-32s", LogSafe(name).c_str());
    // The order must match the format: two longs, then eighteen ints as average, minimum and
    // maximum of ratio, signal and noise, first local, then remote. The ratios are distances in dB
    // and stay unconverted.
    line += print(
        f.values.c_str(), static_cast<long>(s.received), static_cast<long>(s.lost),
        at(s.localSnr.avg, c), at(s.localSnr.min, c), at(s.localSnr.max, c),
        dbmAt(s.localSignal.avg, c), dbmAt(s.localSignal.min, c), dbmAt(s.localSignal.max, c),
        dbmAt(s.localNoise.avg, c), dbmAt(s.localNoise.min, c), dbmAt(s.localNoise.max, c),
        at(s.remoteSnr.avg, c), at(s.remoteSnr.min, c), at(s.remoteSnr.max, c),
        dbmAt(s.remoteSignal.avg, c), dbmAt(s.remoteSignal.min, c), dbmAt(s.remoteSignal.max, c),
        dbmAt(s.remoteNoise.avg, c), dbmAt(s.remoteNoise.min, c), dbmAt(s.remoteNoise.max, c));
    return line;
}

}  // namespace monitor
