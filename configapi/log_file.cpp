/*
 * Writes the library's trace through one shared LogState that the first QLLog call opens. The
 * other loggers format their value and end in QLLog, which opens the file if needed, writes the
 * banner once and then the text. Switching off is final until resetLogFile, while a failed open
 * for appending leaves the mode at 0, so the next call tries again.
 */
#include "configapi/log_file.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>

#include "configapi/library_state.h"
#include "configapi/ql_codes.h"
#include "platform/win32/crt_file.h"
#include "platform/win32/paths.h"

namespace {

constexpr int kLogOff = -1;
constexpr int kLogNotOpened = -2;
constexpr const char* kOpenedLine = "\n *** logfile opened *** \n";
constexpr const char* kBannerFormat =
    ">>> CompilationMode = %d, 0/1 = ANSI/UNICODE, DAI COMPATIBILITY is %s\n";
constexpr int kCompilationModeAnsi = 0;
constexpr size_t kDumpBytesPerLine = 16;

struct LogState {
    FILE* file = nullptr;
    int mode = 0;  // 0 normal, -1 off for the rest of the process
    bool bannerWritten = false;
};

LogState& logState() {
    static LogState s;
    return s;
}

// Only an existing regular file switches the trace on: a link could aim
// the appends at a file of someone else's choosing.
bool logFileIsRegular() {
    const win32::PathResult p = win32::mapPath(kLogFileName);
    if (p.error || !p.path.exists || p.path.directory || p.path.readOnly) return false;
    // symlink_status does not follow links, so a link is seen as a link and refused. An error
    // yields a type other than regular and is refused too.
    std::error_code ec;
    return std::filesystem::symlink_status(p.path.host, ec).type() ==
           std::filesystem::file_type::regular;
}

void openLog(LogState& s) {
    // Opened for reading first, because "a+" would create a missing file and so switch the trace
    // on by itself.
    FILE* probe = logFileIsRegular() ? win32::openCrtFile(kLogFileName, "r") : nullptr;
    if (!probe) {
        s.mode = kLogOff;
        return;
    }
    std::fclose(probe);
    FILE* f = win32::openCrtFile(kLogFileName, "a+");
    // The mode stays 0 here, which QLLog reports as -2 instead of -1.
    if (!f) return;
    // Checked again now that it is open, so that a link put in place
    // between the two looks is not written through for long.
    if (!logFileIsRegular()) {
        std::fclose(f);
        s.mode = kLogOff;
        return;
    }
    // Has to come before the first write, since setvbuf may only be called on a stream not yet
    // used.
    std::setvbuf(f, nullptr, _IONBF, 0);
    std::fputs(kOpenedLine, f);
    s.file = f;
}

}  // namespace

int QLLog(const char* format, ...) {
    LogState& s = logState();
    if (s.mode == kLogOff) return kLogOff;
    if (!s.file) {
        openLog(s);
        if (!s.file) return s.mode == kLogOff ? kLogOff : kLogNotOpened;
    }
    if (!s.bannerWritten) {
        const std::string status(CodeName(libraryState().compatibilityStatus));
        std::fprintf(s.file, kBannerFormat, kCompilationModeAnsi, status.c_str());
        s.bannerWritten = true;
    }
    // A null format still opens the file and writes the banner, then returns 0.
    if (format) {
        va_list args;
        va_start(args, format);
        std::vfprintf(s.file, format, args);
        va_end(args);
    }
    return 0;
}

void logText(const char* line) {
    QLLog("%s", line);
}

bool isPrintableByte(uint8_t b) {
    return (b >= 0x20 && b <= 0x7E) || b >= 0xA0;
}

// 32 digits, 7 spaces and the zero fill the 40 characters exactly. A space goes before bits 27, 23
// and so on down to 3, so the value 5 ends in "0000 0101".
void bitString(uint32_t value, char (&out)[40]) {
    size_t pos = 0;
    for (int bit = 31; bit >= 0; --bit) {
        if (bit != 31 && bit % 4 == 3) out[pos++] = ' ';
        out[pos++] = (value >> bit) & 1 ? '1' : '0';
    }
    out[pos] = '\0';
}

void LogInt(uint32_t value) {
    char bits[40];
    bitString(value, bits);
    QLLog("Int has value <%d> (0x%08X) [%s]\n", static_cast<int>(value), value, bits);
}

void LogMac(const uint8_t* a) {
    // The pointer's low 32 bits, as a 32-bit build printed it.
    QLLog("MACAddress at <0x%x>\n",
          static_cast<unsigned>(reinterpret_cast<uintptr_t>(a) & 0xFFFFFFFFu));
    if (a) QLLog("has value <%02x.%02x.%02x.%02x.%02x.%02x>\n", a[0], a[1], a[2], a[3], a[4], a[5]);
}

void LogText(const uint8_t* bytes, size_t size) {
    if (!bytes && size) return;
    bool printable = true;
    // One unprintable byte is enough to send the whole text to the dump below.
    for (size_t i = 0; i < size && printable; ++i) printable = isPrintableByte(bytes[i]);
    if (printable) {
        // An empty text counts as printable but logs nothing.
        if (size > 0)
            QLLog("String of size <%d> has value <%*.*s>\n", static_cast<int>(size),
                  static_cast<int>(size), static_cast<int>(size),
                  reinterpret_cast<const char*>(bytes));
        return;
    }
    for (size_t at = 0; at < size; at += kDumpBytesPerLine) {
        const size_t n = std::min(kDumpBytesPerLine, size - at);
        std::string line;
        char hex[8];
        for (size_t i = 0; i < n; ++i) {
            std::snprintf(hex, sizeof hex, " %02X", bytes[at + i]);
            line += hex;
        }
        // Pads a short last line so that the "|" column lines up. Of 20 bytes, the second line
        // holds 4 and gets 3 * 12 = 36 spaces.
        line.append(3 * (kDumpBytesPerLine - n), ' ');
        line += "  | ";
        for (size_t i = 0; i < n; ++i) {
            const uint8_t b = bytes[at + i];
            line += isPrintableByte(b) ? static_cast<char>(b) : '.';
        }
        line += '\n';
        logText(line.c_str());
    }
}

// Takes no pointer to the secret, only its size. The masking text is printable, so it comes out as
// one line and never as a dump.
void LogSecret(size_t size) {
    const std::string masked(size, 'x');
    LogText(reinterpret_cast<const uint8_t*>(masked.data()), size);
}

void resetLogFile() {
    LogState& s = logState();
    // Closed before the state is overwritten, which would lose the pointer.
    if (s.file) std::fclose(s.file);
    s = LogState{};
}
