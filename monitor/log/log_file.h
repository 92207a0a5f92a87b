// The log file of a tool sheet and its field writers. A log is 8-bit text
// with CR LF line ends, written binary, only ever appended to (unless the
// user chose to overwrite it). No writer keeps the file open between ticks.
#pragma once

#include <string>
#include <string_view>

#include "monitor/card_status.h"
#include "platform/win32/types.h"

namespace monitor {

class MonitorHost;
class ToolSheetHost;

// Field kinds of the writers: a trailing blank, a line end, quotes, a comma.
namespace field {
inline constexpr int Plain = 0;
inline constexpr int Blank = 1;
inline constexpr int Line = 2;
inline constexpr int QuotedLine = 3;
inline constexpr int Comma = 4;
}  // namespace field

// What the writers append, built in memory: fields of any length.
class LogText {
  public:
    void WriteField(std::string_view text, int kind);
    // format takes one int.
    void WriteNumber(const char* format, int value, int kind);
    void WriteText(const MonitorHost& host, unsigned id, int kind);
    void WriteMac(const Mac& bytes, int kind);
    void EndLine() { bytes_ += "\r\n"; }

    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

// Text from the air or the user as one field of a comma-separated line:
// control bytes become blanks and commas ';', so that no name can end a
// line or add a column.
std::string LogSafe(std::string_view text);

// Twelve upper-case hexadecimal digits.
std::string MacDigits(const Mac& bytes);

enum class OpenResult { Failed = 0, Empty = 1, Appending = 2 };

class LogFile {
  public:
    LogFile() = default;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    ~LogFile() { CloseLogFile(); }

    // Opens name for reading and writing, creating it and never truncating
    // it; a relative name is relative to the current directory.
    OpenResult OpenLogFile(const std::string& name);
    // false when it could not be written whole.
    bool Write(std::string_view bytes);
    void CloseLogFile();
    // Empties the file; false when it does not open.
    static bool Truncate(const std::string& name);
    // Opens, writes and closes; false when the file did not open or take it.
    static bool Append(const std::string& name, std::string_view bytes);

  private:
    win32::HANDLE handle_ = nullptr;
};

// The end block of a session of a log of this kind (empty line, the end
// line, the time), appended to name at once.
void WriteSessionEnd(const MonitorHost& host, uint32_t kind, const std::string& name);

// The opening lines both logs' session headers share: the title line (into
// an empty file only), an empty line, the monitor's product and version,
// and the time the session counts from.
void WriteLogHeaderStart(LogText& t, const ToolSheetHost& host, int64_t testStart, bool emptyFile);

}  // namespace monitor
