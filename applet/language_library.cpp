#include "applet/language_library.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "applet/texts.h"
#include "platform/win32/modules.h"
#include "platform/win32/version_resource.h"

namespace applet {

namespace {

// The most significant 32 bits of a module's product version.
std::optional<win32::DWORD> productVersionHigh(const std::string& path) {
    win32::DWORD handle = 0;
    const win32::DWORD size = win32::GetFileVersionInfoSize(path.c_str(), &handle);
    if (size == 0) return std::nullopt;
    std::vector<uint32_t> data((size + 3) / 4);
    if (!win32::GetFileVersionInfo(path.c_str(), handle, size, data.data())) return std::nullopt;
    void* fixed = nullptr;
    win32::UINT length = 0;
    if (!win32::VerQueryValue(data.data(), "\\", &fixed, &length) ||
        length < sizeof(win32::VS_FIXEDFILEINFO))
        return std::nullopt;
    return static_cast<const win32::VS_FIXEDFILEINFO*>(fixed)->dwProductVersionMS;
}

}  // namespace

std::string languageLibraryName() {
    char name[32];
    std::snprintf(name, sizeof name, kLanguageLibraryFormat, kProductCode);
    return name;
}

win32::HMODULE LoadLanguageLibrary(win32::HINSTANCE module) {
    char own[260] = {};
    const win32::DWORD n = win32::GetModuleFileName(module, own, sizeof own);
    if (n == 0 || n >= sizeof own) return nullptr;
    const std::string ownPath(own, n);
    const size_t slash = ownPath.find_last_of('\\');
    if (slash == std::string::npos) return nullptr;
    // By full path from the applet's own folder, never by a bare name that
    // the current directory could answer.
    const std::string path = ownPath.substr(0, slash + 1) + languageLibraryName();
    const auto library = productVersionHigh(path);
    const auto applet = productVersionHigh(ownPath);
    if (!library || !applet || *library != *applet) return nullptr;
    return win32::LoadLibrary(path.c_str());
}

}  // namespace applet
