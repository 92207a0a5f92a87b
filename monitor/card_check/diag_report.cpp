/*
 * Builds the card check's report in memory, writes it to a file the user chooses and opens it in
 * Notepad. ReportHead gives the time and the system, ReportBody the components, the card's details
 * and the current messages; both only read what they are given and touch no file.
 * WriteDiagnosticReport joins them: it takes the head before asking for the file name, so the time
 * is that of the request, and builds the body once the file is open.
 */
#include "monitor/card_check/diag_report.h"

#include <cstdio>
#include <optional>

#include "monitor/display.h"
#include "monitor/tool_sheet.h"
#include "platform/ui/messages.h"
#include "platform/ui/shell.h"
#include "platform/win32/crt_file.h"
#include "platform/win32/folders.h"
#include "platform/win32/time.h"

namespace monitor {

namespace {

namespace txt {
inline constexpr unsigned Header = 1715, Footer = 1716, Version = 2558, Variant = 2559;
inline constexpr unsigned NoData = 2510, Utility = 2501, Driver = 2502, UsbBoard = 2515;
inline constexpr unsigned Nic = 2511, UsbLoader = 2530, Primary = 2512, Station = 2513;
inline constexpr unsigned DialogTitle = 2596, TextFiles = 2598;
}  // namespace txt

// The driver component whose card sits behind a USB converter board.
constexpr uint16_t kUsbDriverComponent = 51;
constexpr const char* kCrLf = "\r\n";

// Measures first, then writes: "IRQ number:%d" with 5 needs 12 characters, and the second call's
// closing zero falls on the string's own terminator. A failed measurement gives an empty string.
// The arguments go to a C function, so a std::string must be passed as c_str().
template <typename... Args>
std::string format(const char* pattern, Args... args) {
    const int n = std::snprintf(nullptr, 0, pattern, args...);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::snprintf(out.data(), out.size() + 1, pattern, args...);
    return out;
}

// Word 3 is the variant, words 4 and 5 the version, word 2 the component. With 6 and 4 in the
// version words the line shows 6.04.
std::string componentLine(const MonitorHost& host, unsigned label, const IdentityRecord& id) {
    if (!identityPresent(id)) return host.Text(label) + " " + host.Text(txt::NoData) + kCrLf;
    // The label names the component only when there is no data: a present
    // one is named by its identifier at the end of the line.
    return format("%s %d, %s %d.%02d of %s", host.Text(txt::Variant).c_str(), id[3],
                  host.Text(txt::Version).c_str(), id[4], id[5], ComponentName(id[2]).c_str()) +
           kCrLf;
}

}  // namespace

// The minor version counts only on platform 1, where 10 gives "Windows 98". Platform 2 reads
// "Windows NT" for every version, and the number ReportHead adds tells them apart. An unlisted
// value gives an empty name, leaving the number alone.
std::string SystemName(const win32::OSVERSIONINFO& v) {
    switch (v.dwPlatformId) {
        case 0:
            return "Windows 3.1";
        case 1:
            switch (v.dwMinorVersion) {
                case 0:
                case 3:
                    return "Windows 95";
                case 10:
                    return "Windows 98";
                case 90:
                    return "Windows ME";
                default:
                    return {};
            }
        case 2:
            return "Windows NT";
        default:
            return {};
    }
}

std::string ReportHead(const MonitorHost& host, const std::tm& now, const win32::OSVERSIONINFO& v) {
    std::string head = host.Text(txt::Header) + kCrLf;
    // With a four-digit year the text takes 25 characters and a zero, so 64 leaves room.
    char date[64] = {};
    std::strftime(date, sizeof date, "Date: %Y/%m/%d %H:%M:%S", &now);
    head += date;
    head += "\r\n\r\n";
    head += "OS: " + SystemName(v);
    // The minor version is padded to two digits: 5 and 1 read 5.01.
    head += format(" %s %d.%02d.%d  ", host.Text(txt::Version).c_str(),
                   static_cast<int>(v.dwMajorVersion), static_cast<int>(v.dwMinorVersion),
                   static_cast<int>(v.dwBuildNumber));
    head += v.szCSDVersion;
    head += "\r\n\r\n";
    return head;
}

// Makes no poll of its own and reports the card status as last stored. A component without data
// still gets its line, while the card's details appear only with a present card identity.
std::string ReportBody(const ToolSheetHost& host, const std::string& diagnoseText) {
    const CardStatus& c = host.card();
    // The component word counts only in a present record, hence both tests. The result governs the
    // converter board's line and its loader's line alike.
    const bool usb = identityPresent(c.drvIdentity) && c.drvIdentity[2] == kUsbDriverComponent;
    std::string body = componentLine(host, txt::Utility, host.ownIdentity());
    body += componentLine(host, txt::Driver, c.drvIdentity);
    if (usb) body += componentLine(host, txt::UsbBoard, c.usbBoardIdentity);
    body += componentLine(host, txt::Nic, c.nicIdentity);
    if (identityPresent(c.nicIdentity)) {
        body += format("\t%s\r\n\t%s\r\n\t%s\r\n", c.cardKindText.c_str(),
                       c.encryptionClassText.c_str(), c.rateSetText.c_str());
        body += format("\t%s\r\n", c.nicSerial.c_str());
        // The base is padded to four hex digits: 0x300 reads 0300.
        body += format("\tIO base:%04X\r\n\tIRQ number:%d\r\n", c.drvInfoWord7, c.drvInfoWord9);
    }
    if (usb) body += componentLine(host, txt::UsbLoader, c.usbLoaderIdentity);
    body += componentLine(host, txt::Primary, c.priIdentity);
    body += componentLine(host, txt::Station, c.staIdentity);
    const std::string& modemText = host.modemStatusText();
    const std::string& apNote = host.accessPoint().note;
    // What stands before already ends its line, so the leading line break makes a blank line. An
    // empty text adds nothing.
    for (const std::string* text : {&c.detailText, &diagnoseText, &modemText, &apNote})
        if (!text->empty()) body += kCrLf + *text + kCrLf;
    body += host.Text(txt::Footer);
    return body;
}

// Drops an ending that was added to a name already carrying it: in "log.txt.txt" the pair is found
// at 3, four characters go, and "log.txt" remains.
std::string ReportPath(std::string chosen) {
    static constexpr std::string_view kDouble = ".txt.txt";
    for (size_t at = chosen.find(kDouble); at != std::string::npos;
         at = chosen.find(kDouble, at + 4))
        chosen.erase(at, 4);
    return chosen;
}

void WriteDiagnosticReport(const ToolSheetHost& host, win32::HWND owner,
                           const std::string& diagnoseText) {
    win32::OSVERSIONINFO version{};
    // GetVersionEx needs the size set beforehand and fails without it.
    version.dwOSVersionInfoSize = sizeof version;
    win32::GetVersionEx(&version);
    const std::string head = ReportHead(host, win32::crtLocalTime(win32::crtTime()), version);

    const std::optional<std::string> file =
        AskSaveFileName(host, owner, txt::DialogTitle, txt::TextFiles, "txt");
    // Without a chosen name it ends here, before any file is touched.
    if (!file) return;

    const std::string path = ReportPath(*file);
    // Binary mode, because the text already carries its own CR LF; text mode would turn each into
    // CR CR LF.
    FILE* out = win32::openCrtFile(path.c_str(), "wb");
    if (!out) return;
    const std::string report = head + ReportBody(host, diagnoseText);
    std::fwrite(report.data(), 1, report.size(), out);
    // Closing writes out the buffered text, so it must come before Notepad opens the file.
    std::fclose(out);

    // Notepad by its full path, the report's path its one quoted argument:
    // nothing of the path can choose what runs.
    char windows[260] = {};
    win32::GetWindowsDirectory(windows, sizeof windows);
    const std::string notepad = std::string(windows) + "\\notepad.exe";
    const std::string argument = "\"" + path + "\"";
    win32::ShellExecute(nullptr, "open", notepad.c_str(), argument.c_str(), nullptr,
                        win32::SW_SHOWNORMAL);
}

}  // namespace monitor
