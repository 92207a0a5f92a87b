#include "applet/language_library.h"

#include <cstdio>

#include "adapter/lib/product_version.h"
#include "applet/texts.h"
#include "platform/win32/modules.h"

namespace applet {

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
    const auto library = ReadProductVersion(path);
    const auto applet = ReadProductVersion(ownPath);
    // Major and minor must agree; the build may differ.
    if (!library || !applet || (*library)[0] != (*applet)[0] || (*library)[1] != (*applet)[1])
        return nullptr;
    return win32::LoadLibrary(path.c_str());
}

}  // namespace applet
