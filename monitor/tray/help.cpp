/*
 * Finds the monitor's help file and turns a context number into a help request. The first request
 * builds candidate names from the product code and looks for them in the program folder; the
 * choice stays in helpFile_ for later requests and for the WinHelp shutdown when the window is
 * destroyed. With a .chm file the map is read from the current directory and parsed anew at each
 * request, while another file goes straight to WinHelp.
 */
#include "monitor/tray/help.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "monitor/resources.h"
#include "monitor/texts.h"
#include "monitor/tray/tray_dlg.h"
#include "platform/ui/shell.h"
#include "platform/win32/files.h"

namespace monitor {

namespace {

// Counted without the line feed but with a carriage return, so a line ending in CR LF has room for
// 98 bytes of text.
constexpr size_t kMaxLineBytes = 99;
constexpr const char* kHelpMapFile = "cnvchm.txt";
// The order is the preference: a .chm that exists wins over every .hlp.
constexpr const char* kCandidates[] = {"smxxxnls.chm", "smxxx.chm", "smrvxnls.chm", "smrvx.chm",
                                       "smxxxnls.hlp", "smxxx.hlp", "smrvxnls.hlp", "smrvx.hlp"};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The whole trimmed text must be used up: "0x10" stops at the x after reading 0 and is refused, as
// is a number too large for long.
std::optional<long> decimal(std::string_view s) {
    s = trim(s);
    if (s.empty()) return std::nullopt;
    long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// A file that cannot be opened reads as empty text, which gives an empty map.
std::string readFile(const std::string& path) {
    win32::HANDLE h = win32::CreateFile(path.c_str(), win32::GENERIC_READ, win32::FILE_SHARE_READ,
                                        nullptr, win32::OPEN_EXISTING, 0, nullptr);
    if (h == win32::INVALID_HANDLE_VALUE) return {};
    std::string text;
    char buffer[4096];
    win32::DWORD n = 0;
    while (win32::ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
    win32::CloseHandle(h);
    return text;
}

}  // namespace

std::vector<std::pair<long, long>> ReadHelpMap(std::string_view text) {
    std::vector<std::pair<long, long>> pairs;
    size_t at = 0;
    while (at < text.size() && pairs.size() < kHelpMapPairs) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        // Moved on before the checks, so that each continue goes to the next line; after a last
        // line without a line feed it stands past the end and the loop stops.
        at = end + 1;
        if (line.size() > kMaxLineBytes) continue;
        const size_t comma = line.find(',');
        if (comma == std::string_view::npos || line.find("////") != std::string_view::npos)
            continue;
        // Split at the first comma only, so "1,2,3" leaves "2,3" on the right and is skipped.
        const auto left = decimal(line.substr(0, comma)), right = decimal(line.substr(comma + 1));
        if (left && right) pairs.emplace_back(*left, *right);
    }
    return pairs;
}

// The first pair wins when a context id occurs twice.
std::optional<long> MapHelpContext(const std::vector<std::pair<long, long>>& map, long contextId) {
    for (const auto& [left, right] : map)
        if (left == contextId) return right;
    return std::nullopt;
}

std::vector<std::string> HelpCandidates(const std::string& productCode) {
    std::string code = productCode;
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF.
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    std::vector<std::string> names;
    for (std::string name : kCandidates) {
        // Code "AB1" turns "smxxxnls.chm" into "smab1nls.chm"; the smrvx names have no "xxx" and
        // stay as they are.
        if (size_t x = name.find("xxx"); x != std::string::npos) name.replace(x, 3, code);
        names.push_back(name);
    }
    return names;
}

void CTrayDlg::OpenHelp(const char*, win32::UINT contextId) {
    if (helpFile_.empty()) {
        const std::string code = host_.productCodeInUse().value_or(host_.Text(sid::ProductCode));
        for (const std::string& name : HelpCandidates(code)) {
            // Stored before the test, so when no candidate exists the last one stays and the
            // search is not repeated.
            helpFile_ = host_.programFolder() + "\\" + name;
            if (FileExists(helpFile_)) break;
        }
    }
    if (helpFile_.find(".chm") != std::string::npos) {
        // A compiled-help topic is found, not shown: the machine has no viewer.
        char folder[260] = {};
        win32::GetCurrentDirectory(sizeof folder, folder);
        const std::string mapFile = std::string(folder) + "\\" + kHelpMapFile;
        MapHelpContext(ReadHelpMap(readFile(mapFile)), static_cast<long>(contextId));
        return;
    }
    win32::WinHelp(hwnd_, helpFile_.c_str(), win32::HELP_CONTEXT, contextId);
}

}  // namespace monitor
