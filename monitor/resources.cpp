/*
 * Looks up texts, icons and menus first in the library whose handle the monitor keeps, then in the
 * running program when that handle is null or lacks the resource. Loading and freeing the library
 * change that one shared handle, so lookups work with or without it. The other functions are
 * checks on a file or on the card's flags and keep no state.
 */
#include "monitor/resources.h"

#include "adapter/lib/product_version.h"
#include "monitor/monitor.h"
#include "platform/ui/user32.h"
#include "platform/win32/files.h"
#include "platform/win32/modules.h"

namespace monitor {

namespace {
constexpr int kTextCapacity = 800;
}

win32::HMODULE LoadResourceLibrary(Monitor& m, const std::string& path) {
    win32::HMODULE h = win32::LoadLibrary(path.c_str());
    // A failed load leaves an earlier library in use.
    if (h) m.resourceLibrary = h;
    return h;
}

void FreeResourceLibrary(Monitor& m) {
    if (m.resourceLibrary) win32::FreeLibrary(m.resourceLibrary);
    m.resourceLibrary = nullptr;
}

std::string LoadText(const Monitor& m, unsigned id) {
    char buffer[kTextCapacity + 1] = {};
    int n = 0;
    if (m.resourceLibrary) n = win32::LoadString(m.resourceLibrary, id, buffer, sizeof buffer);
    // LoadString returns 0 for a missing text, and n is still 0 without a library, so both cases
    // end up here.
    if (n <= 0) n = win32::LoadString(nullptr, id, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

win32::HICON LoadIconRes(const Monitor& m, unsigned id) {
    win32::HICON h = nullptr;
    if (m.resourceLibrary) h = win32::LoadIcon(m.resourceLibrary, win32::MAKEINTRESOURCE(id));
    // LoadIcon needs the program's own handle; with a null one it looks among the system's
    // predefined icons.
    return h ? h : win32::LoadIcon(win32::GetModuleHandle(nullptr), win32::MAKEINTRESOURCE(id));
}

win32::HMENU LoadMenuRes(const Monitor& m, unsigned id) {
    win32::HMENU h = nullptr;
    if (m.resourceLibrary) h = win32::LoadMenu(m.resourceLibrary, win32::MAKEINTRESOURCE(id));
    return h ? h : win32::LoadMenu(nullptr, win32::MAKEINTRESOURCE(id));
}

int CheckLibraryVersion(const std::string& path, unsigned major, unsigned minor, unsigned build) {
    const auto version = ReadProductVersion(path);
    return version && (*version)[0] == major && (*version)[1] == minor && (*version)[2] == build
               ? 1
               : 0;
}

int FileExists(const std::string& path) {
    // Opening for reading is the test, so a file that refuses it counts as absent.
    win32::HANDLE h = win32::CreateFile(path.c_str(), win32::GENERIC_READ, win32::FILE_SHARE_READ,
                                        nullptr, win32::OPEN_EXISTING, 0, nullptr);
    if (h == win32::INVALID_HANDLE_VALUE) return 0;
    win32::CloseHandle(h);
    return 1;
}

int RadioEnabled(const CardStatus& card) {
    return (card.driverFlags & 0x4000) ? 1 : 0;
}

}  // namespace monitor
