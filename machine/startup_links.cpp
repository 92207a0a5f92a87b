#include "machine/startup_links.h"

#include <cstdio>

#include "machine/installation.h"
#include "platform/win32/crt_file.h"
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

namespace {

// A link holds a few strings of at most 32767 characters each and an item
// list: far less than this. Anything larger is no link.
constexpr size_t kMaxLinkBytes = 1 << 20;

// The link's bytes, when it is a regular file of the machine of a sane size
// (the runtime's fopen opens nothing else: a pipe or a device would never
// end, a link could lead anywhere); nothing otherwise.
std::optional<std::vector<uint8_t>> readLinkFile(const std::string& file) {
    FILE* f = win32::openCrtFile(file.c_str(), "rb");
    if (!f) return std::nullopt;
    std::vector<uint8_t> bytes(kMaxLinkBytes + 1);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    if (bytes.size() > kMaxLinkBytes) return std::nullopt;
    return bytes;
}

}  // namespace

std::vector<StartupLink> startupLinks() {
    std::vector<StartupLink> out;
    const auto folder = startupFolder();
    std::vector<win32::FolderEntry> entries;
    if (!folder || win32::listFolder(*folder, entries) != 0) return out;
    for (const auto& e : entries) {
        if (e.directory || !win32::matchesPattern("*.lnk", e.name.c_str())) continue;
        const std::string file = *folder + "\\" + e.name;
        const auto bytes = readLinkFile(file);
        out.push_back({file, bytes ? ui::decodeShellLink(*bytes) : std::nullopt});
    }
    return out;
}

}  // namespace machine
