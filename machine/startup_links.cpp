#include "machine/startup_links.h"

#include <fstream>
#include <iterator>

#include "machine/installation.h"
#include "platform/win32/find_files.h"
#include "platform/win32/paths.h"
#include "platform/win32/registry_path.h"

namespace machine {

std::optional<std::string> startupFolder() {
    auto folder =
        win32::reg::readString(win32::HKEY_LOCAL_MACHINE, kMonitorKey, kStartupFolderValue);
    if (!folder || folder->empty()) return std::nullopt;
    return folder;
}

std::vector<StartupLink> startupLinks() {
    std::vector<StartupLink> out;
    const auto folder = startupFolder();
    std::vector<win32::FolderEntry> entries;
    if (!folder || win32::listFolder(*folder, entries) != 0) return out;
    for (const auto& e : entries) {
        if (e.directory || !win32::matchesPattern("*.lnk", e.name.c_str())) continue;
        std::ifstream in(e.host, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        out.push_back({*folder + "\\" + e.name, ui::decodeShellLink(bytes)});
    }
    return out;
}

}  // namespace machine
