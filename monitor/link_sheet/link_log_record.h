// One record line of the link-test log: the time the record counts from,
// its duration, the channel, the test station and its twenty figures.
#pragma once

#include <cstdint>
#include <string>

#include "monitor/display.h"
#include "monitor/link_statistics.h"

namespace monitor {

class MonitorHost;

inline constexpr const char* kShippedLinkValuesFormat =
    ",%8ld,%6ld,%4d,%4d,%4d,%4d,%4d,%4d,%4d,%4d,%4d,%4d,%4d,%4d,%4d,%4d,%4d,%4d,%4d,%4d";

// The resource texts a record is formatted with, each already checked
// against its shipped conversions.
struct LinkRecordFormats {
    std::string time = kShippedTimeFormat, values = kShippedLinkValuesFormat;
    // Texts 4200 and 1615 as given, each kept only when its conversions
    // are the shipped ones.
    static LinkRecordFormats checked(const std::string& timeText, const std::string& valuesText);
    static LinkRecordFormats of(const MonitorHost& host);
};

struct LinkRecordFields {
    int64_t start = 0;       // seconds since 1970
    long duration = 0;       // seconds
    int channel = 0;         // the radio channel
    Mac bssid{};             // shown when the station has no name
    size_t statChannel = 0;  // which LinkStat channel
};

// The line without its line end.
std::string LinkRecordLine(const LinkRecordFormats& f, const LinkRecordFields& r,
                           const LinkTestStation& s);

}  // namespace monitor
