// What a GUI program of the machine tells the others about its desktop: a
// file per process in the machine directory's "desktops" folder, with a line
// per top-level window (caption, class, visible, modal, rectangle), kept up
// to date while the program runs, and removed when it ends. A request to
// picture the visible windows is a file "<pid>.shot" naming a folder there;
// power events come as "<pid>.power".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace machine {

inline constexpr const char* kDesktopsFolder = "desktops";

struct PublishedWindow {
    long pid = 0;
    std::string caption, className;
    bool visible = false, modal = false;
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The windows of every GUI process of the machine that still runs.
std::vector<PublishedWindow> publishedWindows();
std::filesystem::path desktopFile(long pid);
std::filesystem::path shotRequestFile(long pid);
// A request to send WM_POWERBROADCAST with each of its lines' events, in
// order, to every top-level window; "<pid>.powered" says it was done.
std::filesystem::path powerRequestFile(long pid);
std::filesystem::path powerDoneFile(long pid);
// The processes that publish a desktop now.
std::vector<long> desktopProcesses();

}  // namespace machine
