/*
 * Builds log text in memory and puts it into a file in short open, write and close steps. Callers
 * fill a LogText field by field, the field kind adding the separator or line end, and hand bytes()
 * to LogFile::Append, which opens at the end of the file, writes and lets the destructor close it.
 * WriteSessionEnd does all of this by itself, while WriteLogHeaderStart only fills the caller's
 * LogText. The field writers do not apply LogSafe, so foreign text has to go through it first.
 */
#include "monitor/log/log_file.h"

#include <cstdio>
#include <vector>

#include "monitor/display.h"
#include "monitor/link_engine.h"
#include "monitor/log/log_settings.h"
#include "monitor/texts.h"
#include "monitor/tool_sheet_host.h"
#include "platform/win32/files.h"
#include "platform/win32/last_error.h"
#include "platform/win32/time.h"

namespace monitor {

namespace {

constexpr const char* kMacFormat = "%02X%02X%02X%02X%02X%02X";

struct EndLine {
    uint32_t kind;
    const char* text;
};
constexpr EndLine kEndLines[] = {
    {kLinkLogKind, "End Link Test Log Session"},
    {kMonitorLogKind, "End Monitor Log Session"},
};

bool valid(win32::HANDLE h) {
    return h != nullptr && h != win32::INVALID_HANDLE_VALUE;
}

}  // namespace

void LogText::WriteField(std::string_view text, int kind) {
    switch (kind) {
        case field::Blank:
            bytes_.append(text).append(" ");
            break;
        case field::QuotedLine:
            bytes_.append("\"").append(text).append("\"");
            break;
        case field::Comma:
            bytes_.append(text).append(",");
            break;
        default:
            bytes_.append(text);
    }
    // Bit 2 is set in Line (2) and QuotedLine (3) but not in Comma (4), so only those two end the
    // line.
    if (kind & 2) EndLine();
}

void LogText::WriteNumber(const char* format, int value, int kind) {
    // The first call only measures, so the buffer fits whatever the format yields; a format error
    // writes neither field nor separator.
    const int n = std::snprintf(nullptr, 0, format, value);
    if (n < 0) return;
    std::vector<char> out(static_cast<size_t>(n) + 1);
    std::snprintf(out.data(), out.size(), format, value);
    WriteField(std::string_view(out.data(), static_cast<size_t>(n)), kind);
}

void LogText::WriteText(const MonitorHost& host, unsigned id, int kind) {
    WriteField(host.Text(id), kind);
}

void LogText::WriteMac(const Mac& bytes, int kind) {
    WriteField(MacDigits(bytes), kind);
}

std::string LogSafe(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // As unsigned char, bytes from 0x80 up stay positive and pass unchanged instead of
        // counting as below 0x20.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F)
            c = ' ';
        else if (c == ',')
            c = ';';
    }
    return out;
}

std::string MacDigits(const Mac& bytes) {
    return FormatMac(kMacFormat, bytes);
}

OpenResult LogFile::OpenLogFile(const std::string& name) {
    CloseLogFile();
    // Others may read the log while it is open here, but cannot open it for writing.
    win32::HANDLE h =
        win32::CreateFile(name.c_str(), win32::GENERIC_READ | win32::GENERIC_WRITE,
                          win32::FILE_SHARE_READ, nullptr, win32::OPEN_ALWAYS, 0, nullptr);
    if (!valid(h)) return OpenResult::Failed;
    handle_ = h;
    win32::DWORD high = 0;
    const win32::DWORD low = win32::GetFileSize(h, &high);
    // The low half of a real size can have this value too, so the last error decides.
    if (low == win32::INVALID_FILE_SIZE && win32::GetLastError() != 0) {
        CloseLogFile();
        return OpenResult::Failed;
    }
    if (low == 0 && high == 0) return OpenResult::Empty;
    win32::LONG distanceHigh = 0;
    win32::SetFilePointer(h, 0, &distanceHigh, win32::FILE_END);
    return OpenResult::Appending;
}

bool LogFile::Write(std::string_view bytes) {
    if (!valid(handle_)) return false;
    win32::DWORD written = 0;
    // A short write counts as a failure, though its bytes are already in the file.
    return win32::WriteFile(handle_, bytes.data(), static_cast<win32::DWORD>(bytes.size()),
                            &written, nullptr) &&
           written == bytes.size();
}

void LogFile::CloseLogFile() {
    if (valid(handle_)) win32::CloseHandle(handle_);
    handle_ = nullptr;
}

bool LogFile::Truncate(const std::string& name) {
    // TRUNCATE_EXISTING fails for a missing file instead of creating one.
    win32::HANDLE h =
        win32::CreateFile(name.c_str(), win32::GENERIC_READ | win32::GENERIC_WRITE,
                          win32::FILE_SHARE_READ, nullptr, win32::TRUNCATE_EXISTING, 0, nullptr);
    if (!valid(h)) return false;
    win32::CloseHandle(h);
    return true;
}

bool LogFile::Append(const std::string& name, std::string_view bytes) {
    LogFile f;
    if (f.OpenLogFile(name) == OpenResult::Failed) return false;
    return f.Write(bytes);
}

void WriteSessionEnd(const MonitorHost& host, uint32_t kind, const std::string& name) {
    for (const EndLine& e : kEndLines) {
        // A kind without an end line writes nothing and leaves the file untouched.
        if (e.kind != kind) continue;
        LogText t;
        t.EndLine();
        t.WriteField(e.text, field::Line);
        t.WriteField(FormatTime(host, win32::crtTime()), field::Line);
        LogFile::Append(name, t.bytes());
    }
}

void WriteLogHeaderStart(LogText& t, const ToolSheetHost& host, int64_t testStart, bool emptyFile) {
    constexpr unsigned kLogTitle = 1600, kVariant = 2559, kVersion = 2558;
    const IdentityRecord& own = host.ownIdentity();
    if (emptyFile) {
        t.WriteText(host, sid::TipPrefix, field::Blank);
        t.WriteText(host, sid::ProductName, field::Blank);
        t.WriteText(host, kLogTitle, field::Line);
    }
    t.EndLine();
    t.WriteText(host, sid::ProductName, field::Blank);
    t.WriteText(host, kVariant, field::Blank);
    t.WriteNumber("%d", own[3], field::Blank);
    t.WriteText(host, kVersion, field::Blank);
    // The dot is part of this format and no blank follows: 2 and 5 come out as "2.05".
    t.WriteNumber("%d.", own[4], field::Plain);
    t.WriteNumber("%02d", own[5], field::Line);
    t.WriteField(FormatTime(host, testStart), field::Line);
}

}  // namespace monitor
