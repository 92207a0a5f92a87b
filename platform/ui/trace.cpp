/*
 * Composes one text record per tray change or message box and hands it to writeLine, which appends
 * it to the chosen target. Both public functions test the variable before composing, so the icon
 * search and text conversion cost nothing while it is unset. The file is opened and closed again
 * for each line, under a lock shared by the threads of this process.
 */
#include "platform/ui/trace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/ui/codepage.h"
#include "platform/ui/model.h"
#include "platform/win32/modules.h"

namespace ui {

namespace {

// A function-local static is built on first use, so the lock works even for a call made during
// static initialisation.
std::mutex& traceLock() {
    static std::mutex m;
    return m;
}

void writeLine(const std::string& line) {
    const char* target = std::getenv(kTraceVariable);
    // A variable set to the empty text counts as unset.
    if (!target || !*target) return;
    std::lock_guard lock(traceLock());
    if (std::string(target) == "-") {
        std::fputs((line + "\n").c_str(), stdout);
        std::fflush(stdout);
        return;
    }
    if (FILE* f = std::fopen(target, "a")) {
        std::fputs((line + "\n").c_str(), f);
        std::fclose(f);
    }
}

std::string shown(const std::string& ansi) {
    std::string out;
    // Escaping follows the conversion: in UTF-8 each byte of a multi-byte character is 0x80 or
    // above, so none can be mistaken for a line break.
    for (char ch : ansiToUtf8(ansi)) {
        if (ch == '\n')
            out += "\\n";
        else if (ch == '\r')
            out += "\\r";
        else
            out += ch;
    }
    return out;
}

std::string iconName(win32::HICON icon) {
    if (!icon) return "-";
    // The cache is keyed by module and icon id, so finding a handle means searching its values.
    for (const auto& [key, handle] : model().iconCache) {
        if (handle != icon) continue;
        if (!key.first) return "system:" + std::to_string(key.second);
        // Zeroed first, so a path that was not filled in gives an empty name, shown as "-".
        char path[260] = {};
        win32::GetModuleFileName(reinterpret_cast<win32::HMODULE>(key.first), path, sizeof path);
        std::string name = path;
        if (size_t slash = name.find_last_of('\\'); slash != std::string::npos)
            name.erase(0, slash + 1);
        return (name.empty() ? "-" : name) + ":" + std::to_string(key.second);
    }
    return "-";
}

std::string hex(uintptr_t v) {
    char out[24];
    std::snprintf(out, sizeof out, "%lx", static_cast<unsigned long>(v));
    return out;
}

}  // namespace

void traceTray(const char* what, win32::HWND owner, win32::UINT id, win32::HICON icon,
               const std::string& tip) {
    if (!std::getenv(kTraceVariable)) return;
    writeLine(std::string("tray ") + what + " owner=" + hex(reinterpret_cast<uintptr_t>(owner)) +
              " id=" + std::to_string(id) + " icon=" + iconName(icon) + " tip=" + shown(tip));
}

void traceMessageBox(win32::UINT style, const std::string& caption, const std::string& text) {
    if (!std::getenv(kTraceVariable)) return;
    writeLine("msgbox style=" + hex(style) + " caption=" + shown(caption) + " text=" + shown(text));
}

}  // namespace ui
