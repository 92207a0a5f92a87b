// The link in the startup folder that starts the monitor at logon.
#include <algorithm>
#include <cctype>
#include <vector>

#include "adapter/lib/registry_helpers.h"
#include "monitor/launcher/shell_services.h"
#include "monitor/texts.h"
#include "platform/ui/com.h"
#include "platform/win32/files.h"
#include "platform/win32/modules.h"
#include "platform/win32/registry.h"

namespace monitor {

namespace {

constexpr const char* kLinkSuffix = ".lnk";

// Ignores case, so a name ending in ".LNK" gets no second suffix. A path shorter than four
// characters is compared whole.
bool endsWithLink(const std::string& path) {
    std::string tail = path.size() >= 4 ? path.substr(path.size() - 4) : path;
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return tail == kLinkSuffix;
}

// Returns 1 only when the file was really saved; each earlier failure leaves 0. Both interfaces
// are released here, before the caller shuts COM down.
int saveLink(const std::string& target, const std::string& folder, const std::string& path) {
    win32::IShellLinkA* link = nullptr;
    if (win32::FAILED(win32::CoCreateInstance(win32::CLSID_ShellLink, nullptr,
                                              win32::CLSCTX_INPROC_SERVER, win32::IID_IShellLinkA,
                                              reinterpret_cast<void**>(&link))))
        return 0;
    link->SetPath(target.c_str());
    link->SetWorkingDirectory(folder.c_str());
    win32::IPersistFile* file = nullptr;
    int done = 0;
    if (win32::SUCCEEDED(
            link->QueryInterface(win32::IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        // One more than the byte count, because the length -1 makes the conversion include the
        // terminating zero.
        std::vector<win32::OLECHAR> wide(path.size() + 1);
        if (win32::MultiByteToWideChar(win32::CP_ACP, 0, path.c_str(), -1, wide.data(),
                                       static_cast<int>(wide.size())) > 0)
            done = win32::SUCCEEDED(file->Save(wide.data(), win32::TRUE)) ? 1 : 0;
        file->Release();
    }
    link->Release();
    return done;
}

}  // namespace

ShortcutNames BuildShortcutNames(const LauncherHost& host) {
    char path[260] = {};
    // A null module means the running program itself.
    win32::GetModuleFileName(nullptr, path, sizeof path);
    return {path, host.programFolder(),
            host.Text(sid::TipPrefix) + " " + host.Text(sid::ProductName)};
}

int CreateStartupShortcut(const LauncherHost& host, const std::string& target,
                          const std::string& folder, const std::string& linkName, bool asFolder) {
    std::string startup;
    // A value too long for its 259 bytes is refused whole, never cut.
    if (!ReadRegValue(win32::HKEY_LOCAL_MACHINE, host.Text(sid::MonitorKey), "StartupFolder",
                      startup) ||
        startup.empty())
        return 0;
    std::string path = startup + "\\" + linkName;
    // A folder needs neither the suffix nor COM, so it is finished here.
    if (asFolder) return win32::CreateDirectory(path.c_str(), nullptr) ? 1 : 0;
    if (!endsWithLink(path)) path += kLinkSuffix;
    // COM for this call only; the monitor uses it nowhere else.
    const win32::HRESULT init = win32::CoInitialize(nullptr);
    const int done = saveLink(target, folder, path);
    // Each successful initialisation, including one that finds COM already running, needs its own
    // counterpart; a failed one must have none.
    if (win32::SUCCEEDED(init)) win32::CoUninitialize();
    return done;
}

}  // namespace monitor
