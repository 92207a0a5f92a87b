// The log settings a tool sheet owns and its log page edits: what is logged,
// how often, into which file, and what the next logging step has to do.
#pragma once

#include <cstdint>
#include <string>

namespace monitor {

class MonitorHost;

// Work for the next logging step.
namespace pending {
inline constexpr uint32_t Header = 1;
inline constexpr uint32_t End = 2;
inline constexpr uint32_t ResetStatistics = 4;
}  // namespace pending

enum LogMode : uint32_t { NoLog = 0, ManualLog = 1, AutomaticLog = 2, PermanentLog = 3 };

// Sheets of this kind or above offer permanent logging.
inline constexpr uint32_t kLinkLogKind = 5;
inline constexpr uint32_t kMonitorLogKind = 3;
inline constexpr size_t kLogFileNameChars = 79;

struct LogSettings {
    uint32_t kind = 0;
    bool started = false;
    bool blink = false;
    uint32_t blinkCount = 0;
    uint32_t pending = 0;
    bool modeChanged = false;
    bool comments = false;
    uint32_t mode = NoLog;
    uint32_t previousMode = NoLog;
    bool perMinute = false;
    uint32_t interval = 0;
    std::string fileName;
    std::string openFileName;
    std::string comment;
    std::string buttonText;
    bool buttonEnabled = false;
};

// The settings a sheet of this kind starts with: its file name, comment and
// button text, the interval from the registry (25 when absent). Kinds other
// than the link test's and the site monitor's get kind alone.
LogSettings InitialLogSettings(const MonitorHost& host, uint32_t kind);
// The interval back to the registry, when the sheet goes.
void SaveLogInterval(const MonitorHost& host, const LogSettings& s);
// What a sheet's closing writes: the session end line when a mode is set,
// and the interval back to the registry.
void LogSheetClosing(const MonitorHost& host, const LogSettings& s);

}  // namespace monitor
