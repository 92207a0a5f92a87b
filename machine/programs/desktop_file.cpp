/*
 * Names the per-process files in the desktops folder and reads the published windows back. The
 * path functions only build names from a process id; desktopProcesses finds the ids whose program
 * still runs, and publishedWindows parses their files into one list. Nothing is kept between
 * calls, so each call reads the folder afresh.
 */
#include "machine/programs/desktop_file.h"

#include <signal.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "platform/win32/machine_env.h"
#include "platform/win32/process_log.h"

namespace machine {

namespace fs = std::filesystem;

fs::path desktopFile(long pid) {
    return win32::MachineEnv::current().path(kDesktopsFolder) / (std::to_string(pid) + ".windows");
}

fs::path shotRequestFile(long pid) {
    return win32::MachineEnv::current().path(kDesktopsFolder) / (std::to_string(pid) + ".shot");
}

fs::path powerRequestFile(long pid) {
    return win32::MachineEnv::current().path(kDesktopsFolder) / (std::to_string(pid) + ".power");
}

fs::path powerDoneFile(long pid) {
    return win32::MachineEnv::current().path(kDesktopsFolder) / (std::to_string(pid) + ".powered");
}

std::vector<long> desktopProcesses() {
    std::vector<long> out;
    std::error_code ec;
    // The error_code forms don't throw: a missing folder or a failing step sets ec and ends the
    // loop with the ids found so far.
    for (fs::directory_iterator it(win32::MachineEnv::current().path(kDesktopsFolder), ec), end;
         !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".windows") continue;
        char* rest = nullptr;
        const std::string stem = it->path().stem().string();
        // strtol stops where the number ends: "412.windows" gives 412, while "41a.windows" leaves
        // rest at "a" and is passed over.
        const long pid = std::strtol(stem.c_str(), &rest, 10);
        // A program that died without removing its file is skipped.
        if (pid > 0 && rest && *rest == '\0' && win32::processRunning(pid)) out.push_back(pid);
    }
    return out;
}

std::vector<PublishedWindow> publishedWindows() {
    std::vector<PublishedWindow> out;
    for (long pid : desktopProcesses()) {
        std::ifstream in(desktopFile(pid));
        for (std::string line; std::getline(in, line);) {
            std::istringstream f(line);
            PublishedWindow w;
            w.pid = pid;
            std::string visible, modal, rect;
            // Tabs split the first four fields, so a caption may hold spaces; the rectangle's
            // numbers are split by spaces. A line short of a field is dropped, the others still
            // count.
            if (!std::getline(f, w.caption, '\t') || !std::getline(f, w.className, '\t') ||
                !std::getline(f, visible, '\t') || !std::getline(f, modal, '\t') ||
                !(f >> w.left >> w.top >> w.right >> w.bottom))
                continue;
            w.visible = visible == "visible";
            w.modal = modal == "modal";
            out.push_back(std::move(w));
        }
    }
    return out;
}

}  // namespace machine
